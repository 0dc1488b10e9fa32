/*
 * Drives the character-creation window through its public methods and reads the outcome from label
 * texts and colours, the preview's clips, the sound play log and the message box. The asset list
 * is extended first, then the fixture loads the weapon and armour tables, builds the window in
 * that world and hands it a message box. Each test calls Show before anything else, because the
 * choices start at -1 and Show brings them to 0. The tables and the stored character sit in
 * singletons, so a check that nothing was stored relies on no success having come before it.
 */
#include "game/lobby/avatar/AvatarMode.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/data/player/ClientData.h"
#include "game/data/tables/ArmorData.h"
#include "game/data/tables/WeaponData.h"
#include "game/fighters/avatar/AvatarController.h"
#include "game/lobby/avatar/ModelViewer.h"
#include "game/server/ServerResponseObject.h"
#include "game/services/BuiltInResources.h"
#include "game/services/CVManager.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/services/ui/UITemplates.h"
#include "game/testing/FighterFixture.h"
#include "platform/engine/Animation.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Effects.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/WidgetRoot.h"

using Gender = ClientDataRecords::AvatarGender;
using platform::SceneObject;

namespace {

// Gold marks the picked weapon or gender label, grey the ones not picked.
constexpr platform::Color kGold{0.9f, 0.8f, 0, 1};
constexpr platform::Color kGrey{0.25f, 0.25f, 0.25f, 1};

// The fighters' asset world with the creation screen's voices, idle clips, starter weapons and the girl's
// starter cloth.
std::vector<platform::AssetPackContents> CreationPacks() {
    using P = FighterPacks;
    std::vector<platform::AssetPackContents> packs = FighterFixture::AssemblyPacks();
    // Assets are added in place, so the base list must already hold packs named "voice" and
    // "animation"; without them nothing would be added.
    for (auto& pack : packs) {
        if (pack.name == "voice") {
            for (const char* g : {"VF_00", "VM_00"})
                for (int n = 0; n < 4; ++n) {
                    // One digit after the two zeros gives the three-digit names the window looks
                    // up, such as "VF_00" and 2 making "VF_002". Four numbers per gender match
                    // kVoiceCount.
                    const std::string name = g + std::to_string(n);
                    // The "sample_" prefix on the clip is what lets Samples() tell a voice from
                    // other sounds in the play log.
                    pack.assets.push_back(P::Sound("sample_" + name));
                    // Both avatar fields name the same clip, so the log reads the same whichever
                    // of them is played.
                    pack.assets.push_back(P::Template(name, R"({"components": [{"type": "VoiceProfile", "Avatar1": "sample_)" +
                                                                name + R"(", "Avatar2": "sample_)" + name + R"("}]})"));
                }
        } else if (pack.name == "animation") {
            pack.assets.push_back(P::Clip("PF_0_idle_01"));
        }
    }
    return packs;
}

class CreationTest : public ::testing::Test {
protected:
    CreationTest() : packs(CreationPacks()) {
        // An expectation in a constructor records the failure but does not stop the construction,
        // so the lines below still run.
        EXPECT_EQ(packs.error, "");
        (void)WeaponData::GetInstance().SetWeaponDataInfo(
            R"([{"id": 1000006, "type": 1, "prefabName": "BLADE_001"},
                {"id": 1100006, "type": 2, "prefabName": "DAGGER_002"},
                {"id": 1200006, "type": 3, "prefabName": "LANCE_003"},
                {"id": 1300006, "type": 4, "prefabName": "BLADE_001"},
                {"id": 1400006, "type": 5, "prefabName": "BLADE_001"},
                {"id": 1700006, "type": 1, "prefabName": "BLADE_001"}])");
        (void)ArmorData::GetInstance().SetArmorDataInfo(
            R"([{"id": 2100011, "type": 2, "prefabName": "PF_AVATAR_101", "texPrefix": "101"}])");
        RegisterBuiltInResources(*packs.run);
        // The voice channel the title scene makes.
        CVManager::GetManager();
        platform::SceneManager& scenes = packs.run->Scenes();
        SceneObject* root = platform::WidgetRoot::Create("UI Root");
        mode = AvatarMode::Build(scenes, root);
        // The box must be handed over before a test calls CreateAvatar or its callback, since
        // their messages are read from this very box.
        box = scenes.CloneObjectAsChild(*root, *platform::Resources::Current().LoadTemplate(UITemplates::kMsgBox))
                  ->GetComponent<MsgBoxPanel>();
        mode->msgBoxPanel = box->HandleOf<MsgBoxPanel>();
        packs.Frames(1);
    }

    // Fetched anew on each call because a gender switch puts another model in the viewer. A
    // pointer kept from before such a change serves only for comparison.
    AvatarController* Preview() { return mode->modelViewer->avatarController.Get(); }
    std::string Label(const platform::Handle<platform::TextLabel>& label) { return label->Text(); }
    // Voice samples in log order, with the seven characters of "sample_" cut off, so
    // "sample_VF_001" becomes "VF_001". The log is not cleared here, so the list grows over a
    // whole test.
    std::vector<std::string> Samples() {
        std::vector<std::string> played;
        for (const platform::PlayRecord& r : platform::AudioSystem::Of(*packs.run).PlayLog())
            if (r.clipName.starts_with("sample_")) played.emplace_back(r.clipName.substr(7));
        return played;
    }
    // The order is face, hair, hair colour, voice, and expected lists must follow it. The texts
    // carry their quotation marks.
    std::vector<std::string> Choices() {
        return {Label(mode->faceLabel), Label(mode->hairLabel), Label(mode->hairColorLabel), Label(mode->voiceLabel)};
    }
    // A pick goes by the object's name alone, so a bare scene object named with an id is enough to
    // act as the button.
    SceneObject* WeaponButton(const std::string& name) { return packs.run->Scenes().CreateObject(name); }
    // Counts every self-destroying object in the scene, so the number holds only until an effect's
    // time runs out.
    int FxCount() { return static_cast<int>(packs.run->Scenes().FindAllOfType<platform::AutoDestruct>().size()); }

    FighterPacks packs;
    // Both pointers are borrowed: the scene objects inside packs own the components.
    AvatarMode* mode = nullptr;
    MsgBoxPanel* box = nullptr;
};

TEST_F(CreationTest, ShowStartsEveryChoiceAtZeroWithTheFirstWeaponOnADressedPreview) {
    mode->Show();
    packs.Frames(1);
    EXPECT_TRUE(mode->root->ActiveSelf());
    // This flag has to fall by the end of Show, as it is what keeps voice samples silent.
    EXPECT_FALSE(mode->isFirstTime);
    EXPECT_EQ(Choices(), (std::vector<std::string>{"\"Face_Female_0\"", "\"Hair_Female_0\"",
                                                   "\"Hair_Color_Female_0\"", "\"Voice_Female_0\""}));
    EXPECT_EQ(mode->weaponID, 1000006);
    // 1000006 / 100000 is 10, and 10 mod 10 gives type 0, which is also the index of the gold
    // label below.
    EXPECT_EQ(mode->lastWeaponType, 0);
    EXPECT_EQ(Label(mode->weaponIntro), "\"WeaponIntro_0\"");
    for (size_t i = 0; i < mode->weaponLabel.size(); ++i)
        EXPECT_EQ(mode->weaponLabel[i]->GetColor(), i == 0 ? kGold : kGrey) << i;
    EXPECT_EQ(mode->girlLabel->GetColor(), kGold);
    EXPECT_EQ(mode->boyLabel->GetColor(), kGrey);
    EXPECT_TRUE(Samples().empty()) << "no voice sample while the screen first opens";
    EXPECT_EQ(FxCount(), 1);

    // The girl's starter cloth, the weapon's blade, and the idle clips by their names in the set.
    AvatarController* avatar = Preview();
    ASSERT_NE(avatar, nullptr);
    ASSERT_NE(avatar->GetSkinnedMeshRenderer("CLOTH"), nullptr);
    EXPECT_EQ(avatar->GetSkinnedMeshRenderer("CLOTH")->sharedMesh, "cloth_101");
    platform::Animation& clips = *avatar->animationComponent;
    // State names count weapon types from 0 while the clip assets count from 1, so type 0 plays
    // "PF_1_idle" under the name "0".
    const std::pair<const char*, const char*> idles[] = {{"CreateAvatarIdle", "PF_0_idle_01"}, {"0", "PF_1_idle"},
                                                         {"1", "PF_2_idle"}, {"2", "PF_3_idle"},
                                                         {"3", "PF_4_idle"}, {"4", "PF_5_idle"}};
    for (const auto& [name, asset] : idles) {
        ASSERT_NE(clips.GetState(name), nullptr) << name;
        EXPECT_EQ(clips.GetState(name)->Clip(), FileManager::LoadAnimation(asset)) << name;
    }
    EXPECT_TRUE(clips.IsPlaying("0"));

    // Every voice step after the first opening plays one sample of the chosen voice.
    ASSERT_EQ(mode->voiceList.size(), 8u);
    // Show left the voice at 0, so two steps reach 1 and 2 and "VF_000" is not heard.
    mode->SelectVoice();
    mode->SelectVoice();
    EXPECT_EQ(Samples(), (std::vector<std::string>{"VF_001", "VF_002"}));
}

TEST_F(CreationTest, SteppersWrapAtTheirBoundsUnderEachGender) {
    struct Case {
        Gender gender;
        std::function<void(AvatarMode&)> step;
        std::function<int&(AvatarMode&)> choice;
        int last;
    };
    // The last value is the bound less one: 7 faces give 6, 12 hair styles give 11. Hair colour
    // appears under both genders because its bound differs, 7 for the girl and 5 for the boy.
    const Case cases[] = {
        {Gender::GIRL, [](AvatarMode& m) { m.SelectFace(); }, [](AvatarMode& m) -> int& { return m.faceID; }, 6},
        {Gender::GIRL, [](AvatarMode& m) { m.SelectHair(); }, [](AvatarMode& m) -> int& { return m.hairID; }, 11},
        {Gender::GIRL, [](AvatarMode& m) { m.SelectHairColor(); }, [](AvatarMode& m) -> int& { return m.hairColorID; }, 6},
        {Gender::BOY, [](AvatarMode& m) { m.SelectHairColor(); }, [](AvatarMode& m) -> int& { return m.hairColorID; }, 4},
        {Gender::BOY, [](AvatarMode& m) { m.SelectVoice(); }, [](AvatarMode& m) -> int& { return m.voiceID; }, 3},
    };
    mode->Show();
    for (const Case& c : cases) {
        // Set directly, since the switch methods would also step every choice and spoil the
        // starting value.
        mode->gender = c.gender;
        // Starting one below the last value shows both edges: the boy's hair colour goes 3, 4,
        // then 0.
        c.choice(*mode) = c.last - 1;
        c.step(*mode);
        EXPECT_EQ(c.choice(*mode), c.last);
        c.step(*mode);
        EXPECT_EQ(c.choice(*mode), 0) << c.last;
    }
    EXPECT_EQ(Label(mode->voiceLabel), "\"Voice_Male_0\"");
}

TEST_F(CreationTest, SwitchingGenderStepsEveryChoiceOnUnderTheNewBounds) {
    mode->Show();
    mode->hairColorID = 6;
    mode->faceID = 3;
    mode->SwitchGenderToMale();
    EXPECT_EQ(mode->gender, Gender::BOY);
    // Passing the bound restarts at 0 and is not a remainder, as 7 mod 5 would give 2.
    EXPECT_EQ(mode->hairColorID, 0) << "7 is past the boy's bound";
    EXPECT_EQ(mode->faceID, 4);
    EXPECT_EQ(mode->hairID, 1);
    EXPECT_EQ(mode->voiceID, 1);
    EXPECT_EQ(Choices(), (std::vector<std::string>{"\"Face_Male_4\"", "\"Hair_Male_1\"", "\"Hair_Color_Male_0\"",
                                                   "\"Voice_Male_1\""}));
    // The single sample is a male one, so the new gender is already in force when the voice steps.
    EXPECT_EQ(Samples(), (std::vector<std::string>{"VM_001"}));
    EXPECT_EQ(mode->boyLabel->GetColor(), kGold);
    EXPECT_EQ(mode->girlLabel->GetColor(), kGrey);
    ASSERT_NE(Preview(), nullptr);
    EXPECT_EQ(Preview()->Object().Name().rfind("PM_", 0), 0u) << Preview()->Object().Name();
    // The weapon's clip still plays on the new model.
    EXPECT_TRUE(Preview()->animationComponent->IsPlaying("0"));

    // Switching back steps the choices again and does not restore them, so the face goes from 4 to
    // 5.
    mode->SwitchGenderToFemale();
    EXPECT_EQ(mode->girlLabel->GetColor(), kGold);
    EXPECT_EQ(mode->boyLabel->GetColor(), kGrey);
    EXPECT_EQ(Label(mode->faceLabel), "\"Face_Female_5\"");
}

TEST_F(CreationTest, AWeaponButtonPicksItsTypeAndAPickTheScreenCannotShowChangesNothing) {
    mode->Show();
    mode->SelectWeapon(WeaponButton("1100006"));
    EXPECT_EQ(mode->weaponID, 1100006);
    EXPECT_EQ(mode->lastWeaponType, 1);
    EXPECT_EQ(Label(mode->weaponIntro), "\"WeaponIntro_1\"");
    EXPECT_EQ(mode->weaponLabel[1]->GetColor(), kGold);
    EXPECT_EQ(mode->weaponLabel[0]->GetColor(), kGrey);
    ASSERT_NE(Preview(), nullptr);
    EXPECT_TRUE(Preview()->animationComponent->IsPlaying("1"));
    // One effect comes from the first weapon picked by Show, the other from this pick. No frame
    // runs in between, so the first is still there.
    EXPECT_EQ(FxCount(), 2);

    // A type without a label, an id without a row, a name that is no id.
    for (const char* name : {"1700006", "1000099", "sword"}) {
        AvatarController* before = Preview();
        // Emptied on each round so that a warning from an earlier name cannot satisfy this one.
        packs.run.Log().Clear();
        // 1700006 has a table row, but 17 mod 10 is 7 and there are only five labels. 1000099
        // would be type 0 yet has no row. Each must be turned down before any field, label, model
        // or effect changes.
        mode->SelectWeapon(WeaponButton(name));
        EXPECT_EQ(mode->weaponID, 1100006) << name;
        EXPECT_EQ(mode->lastWeaponType, 1) << name;
        EXPECT_EQ(Label(mode->weaponIntro), "\"WeaponIntro_1\"") << name;
        EXPECT_EQ(mode->weaponLabel[1]->GetColor(), kGold) << name;
        EXPECT_EQ(Preview(), before) << name;
        EXPECT_EQ(FxCount(), 2) << name;
        bool warned = false;
        for (const platform::LogLine& line : packs.run.Log().Lines())
            warned = warned || (line.level == platform::LogLevel::Warning && line.text.find(name) != std::string::npos);
        EXPECT_TRUE(warned) << name;
    }
}

TEST_F(CreationTest, ZoomMovesThePreviewCameraAndRotateTurnsTheAvatar) {
    mode->Show();
    mode->ZoomIn();
    EXPECT_EQ(mode->CameraTransform->GetTransform().LocalPosition(), (platform::Vector3{0, 1.6f, -2}));
    mode->ZoomOut();
    EXPECT_EQ(mode->CameraTransform->GetTransform().LocalPosition(), (platform::Vector3{0, 0.9f, -7}));
    ASSERT_NE(Preview(), nullptr);
    // Kept as a copy, because the turn changes the transform it is read from.
    const platform::Quaternion before = Preview()->GetTransform().LocalRotation();
    mode->RotateActor();
    EXPECT_NEAR(platform::Quaternion::Angle(before, Preview()->GetTransform().LocalRotation()), 180, 1e-3);
}

TEST_F(CreationTest, OnlyAnEmptyNameIsRefusedAndEveryAnswerEndsInItsBox) {
    mode->Show();
    // Nothing was typed, so the name is empty and the warning box appears.
    mode->CreateAvatar();
    EXPECT_EQ(box->Title->Text(), "\"create_avatar_title\"");
    EXPECT_EQ(box->Message->Text(), "\"warning_name_empty\"");
    EXPECT_TRUE(box->CancelButton->ActiveSelf());
    // A single space passes, so the text is not trimmed before the check.
    EXPECT_TRUE(AvatarMode::IsAvalibleInputString(" "));
    EXPECT_FALSE(AvatarMode::IsAvalibleInputString(""));

    struct Case {
        bool failed;
        std::string result;
        std::string title, text;
    };
    // In order: a failed request, an empty answer, a refusal whose reason follows on a second
    // line, and text that cannot be read as a record, which gets the plain failure message.
    const Case cases[] = {
        {true, "errorConnectFail", "\"Error\"", "\"responseFailedOrDisconnect\""},
        {false, "", "\"Error\"", "\"responseIsNullOrEmpty\""},
        {false, R"({"errorCode": -2, "result": "name taken"})", "\"create_avatar_title\"",
         "\"create_avatar_failed\"\nname taken"},
        {false, "not a record", "\"create_avatar_title\"", "\"create_avatar_failed\""},
    };
    for (const Case& c : cases) {
        auto response = std::make_shared<ServerResponseObject>();
        response->IsFailed = c.failed;
        response->Result = c.result;
        mode->CreateAvatarCallback(response);
        EXPECT_EQ(box->Title->Text(), c.title) << c.result;
        EXPECT_EQ(box->Message->Text(), c.text) << c.result;
        // Neither the stored character nor isDone may change on a failure. The success case has to
        // come last, since it fills the same singleton.
        EXPECT_FALSE(ClientData::instance().avatardata) << c.result;
        EXPECT_FALSE(mode->isDone);
    }

    auto success = std::make_shared<ServerResponseObject>();
    success->IsFailed = false;
    success->Result = R"({"errorCode": 0, "avatarData": {"gender": 1, "faceID": "2", "hairID": "3",
                          "hairColorID": "4", "voiceID": "1"}})";
    mode->CreateAvatarCallback(success);
    EXPECT_EQ(box->Message->Text(), "\"create_avatar_success\"");
    ASSERT_TRUE(ClientData::instance().avatardata);
    // The ids stay strings in the stored record, although the window counts them as integers.
    EXPECT_EQ(ClientData::instance().avatardata->hairColorID, "4");
    EXPECT_FALSE(mode->isDone) << "only the closing of the success box lets the download go on";
    // Calling the callback by hand takes the place of the player closing the box; it sets isDone
    // and hides the window.
    box->CancelCallback();
    EXPECT_TRUE(mode->isDone);
    EXPECT_FALSE(mode->root->ActiveSelf());
}

}  // namespace
