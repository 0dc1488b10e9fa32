// Two clients in a social room of the 3D lobby on the in-process realtime service: an emote picked on one
// plays on its avatar on the other, and a tap on the floor walks the own avatar there, seen by both.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/data/assets/FileManager.h"
#include "game/data/tables/SocialAnimationData.h"
#include "game/fighters/ActionActor.h"
#include "game/lobby/LobbyGround.h"
#include "game/lobby/LobbyMain.h"
#include "game/lobby/LobbyPlayerController.h"
#include "game/lobby/social/SocialView.h"
#include "game/screens/ScreenTemplateTypes.h"
#include "game/testing/FighterFixture.h"
#include "game/testing/LobbyRoomFixture.h"
#include "platform/core/Files.h"
#include "platform/engine/Animation.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Collider.h"
#include "platform/engine/Input.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/TemplateComponents.h"

namespace {

using platform::Vector3;

// The fighter packs with the emote and tap-to-walk clips, and the emote panel's template.
std::vector<platform::AssetPackContents> Packs() {
    using P = FighterPacks;
    std::vector<platform::AssetPackContents> packs = FighterFixture::AssemblyPacks();
    for (auto& pack : packs)
        if (pack.name == "animation")
            for (const char* clip : {"Social_Wave", "Social_Bow", "Social_Dance", "PF_0_idle_01", "PF_0_run"})
                pack.assets.push_back(P::Clip(clip, R"({"length": 2, "wrapMode": "Loop"})"));
    const auto panel = platform::files::ReadText(std::filesystem::path(CLIENT_SOURCE_DIR) /
                                                 "tests/fixtures/packs/ui/SocialPanel.template.json");
    packs.push_back(P::Pack("ui", {}, {P::Template("SocialPanel", panel.ok() ? *panel : "{}")}));
    return packs;
}

class LobbyEmoteTest : public LobbyRoomFixture {
protected:
    LobbyEmoteTest() : LobbyRoomFixture(Packs()) {}
    // Both clients in "Lobby1", each showing the other's avatar.
    void SetUp() override {
        LobbyRoomFixture::SetUp();
        if (HasFatalFailure()) return;
        for (int i = 0; i < rig.Count(); ++i)
            EnterLobby(i, "Lobby1");
        ASSERT_TRUE(rig.StepUntil([&] { return Copy(1, 0) && Copy(0, 1); }));
    }
    // The screens' template types (the emote panel is one) and the emote table.
    void PrepareClient(int) override {
        RegisterScreenTemplateTypes(platform::Engine::Current()->Single<platform::TemplateComponents>());
        ASSERT_TRUE(SocialAnimationData::GetInstance().SetSocialAnimationInfo(
            R"([{"key": 1, "fileName": "Social_Wave"}, {"key": 2, "fileName": "Social_Bow"},
                {"key": 3, "fileName": "Social_Dance"}])"));
    }
    // Client `on`'s copy of client `of`'s avatar, found by its name.
    platform::SceneObject* Copy(int on, int of) {
        platform::SceneObject* found = nullptr;
        const std::string name = "User" + std::to_string(Actor(of));
        rig.With(on, [&] {
            platform::SceneObject* object = platform::Scenes().Find(name);
            if (object && object != MyAvatar()) found = object;
        });
        return found;
    }
};

TEST_F(LobbyEmoteTest, AnEmotePickedOnOneClientPlaysOnItsAvatarOnTheOther) {
    SocialView* view = nullptr;
    rig.With(0, [&] {
        ASSERT_EQ(MyAvatar()->Name(), "User" + std::to_string(Actor(0)));
        FileManager::TemplatePtr made = FileManager::LoadUI("SocialPanel");
        ASSERT_NE(made, nullptr);
        view = platform::Scenes().CloneObject(*made)->GetComponentInChildren<SocialView>(true);
        ASSERT_NE(view, nullptr);
        view->Open();
        EXPECT_EQ(SocialView::ChosenFighter(), MyAvatar()->GetComponent<ActionActor>())
            << "the own avatar in a room";
    });
    ASSERT_NE(view, nullptr);
    rig.StepFrames(2);
    rig.With(0, [&] {
        ASSERT_EQ(view->GetObjects().size(), 3u);
        // The second item's button.
        view->GetObject("1")->Object().CallNamed("DoSocial");
        EXPECT_EQ(MyAvatar()->GetComponent<ActionActor>()->CurrentActionState(), ActionActor::Social + 1);
        EXPECT_FALSE(view->GetTransform().Parent()->Object().ActiveSelf()) << "closed";
    });
    auto playing = [&](int on) {
        bool shown = false;
        rig.With(on, [&] {
            platform::SceneObject* avatar = on == 0 ? MyAvatar() : nullptr;
            if (!avatar) avatar = platform::Scenes().Find("User" + std::to_string(Actor(0)));
            auto* fighter = avatar ? avatar->GetComponent<ActionActor>() : nullptr;
            auto* clips = avatar ? avatar->GetComponent<platform::Animation>() : nullptr;
            shown = fighter && clips && fighter->CurrentActionState() == ActionActor::Social + 1 &&
                    clips->IsPlaying("Social_Bow");
        });
        return shown;
    };
    ASSERT_TRUE(rig.StepUntil([&] { return playing(1); })) << "the other client's copy plays it";
    EXPECT_TRUE(playing(0));

    // While the own fighter is busy the pick does nothing, and the panel still closes.
    rig.With(1, [&] {
        auto* fighter = MyAvatar()->GetComponent<ActionActor>();
        fighter->CurrentActionState(ActionActor::PreAttack);
        FileManager::TemplatePtr made = FileManager::LoadUI("SocialPanel");
        SocialView* other = platform::Scenes().CloneObject(*made)->GetComponentInChildren<SocialView>(true);
        other->Open();
        other->DoSocial(2);
        EXPECT_EQ(fighter->CurrentActionState(), ActionActor::PreAttack);
        EXPECT_FALSE(other->GetTransform().Parent()->Object().ActiveSelf());
    });
}

TEST_F(LobbyEmoteTest, ATapOnTheFloorWalksTheOwnAvatarThereAndBothClientsSeeItArriveIdle) {
    platform::Animation* clips = nullptr;
    LobbyPlayerController* walker = nullptr;
    platform::Camera* camera = nullptr;
    rig.With(0, [&] {
        platform::SceneManager& scenes = platform::Scenes();
        // The lobby's own camera follows the avatar; this test looks from a fixed one instead.
        if (platform::Camera* following = platform::Camera::Main()) following->Object().SetTag("Untagged");
        platform::SceneObject* eye = scenes.CreateObject("Main Camera");
        eye->SetTag(platform::Camera::kMainCameraTag);
        eye->GetTransform().SetPosition({0, 30, 0});
        eye->GetTransform().SetRotation(platform::Quaternion::Euler(90, 0, 0));
        camera = eye->AddComponent<platform::Camera>();
        platform::SceneObject* floor = scenes.CreateObject("Floor");
        floor->SetTag(LobbyPlayerController::kGroundTag);
        floor->GetTransform().SetPosition({0, -0.5f, 0});
        floor->AddComponent<platform::BoxCollider>()->size = {80, 1, 80};
        floor->AddComponent<LobbyGround>();
        platform::SceneObject* own = MyAvatar();
        own->GetTransform().SetPosition({0, 0, 0});
        // The fighter's own stick walking plays its clips: this avatar walks by taps alone.
        own->GetComponent<ActionActor>()->SetEnabled(false);
        clips = own->GetComponent<platform::Animation>();
        walker = own->AddComponent<LobbyPlayerController>();
    });
    rig.StepFrames(2);
    const Vector3 target{8, 0, -6};
    rig.With(0, [&] {
        const Vector3 screen = camera->WorldToScreenPoint(target);
        platform::Input::Script().MoveMouse({screen.x, screen.y});
        platform::Input::Script().PressKey(platform::KeyId::Mouse0);
    });
    rig.StepFrames(1);
    rig.With(0, [&] {
        platform::Input::Script().ReleaseKey(platform::KeyId::Mouse0);
        EXPECT_EQ(walker->State, 1);
        EXPECT_TRUE(clips->IsPlaying("PF_0_run"));
    });
    rig.StepFrames(125);  // 10 units at 5 a second, and a frame to stand
    rig.With(0, [&] {
        EXPECT_LT(Vector3::Distance(MyAvatar()->GetTransform().Position(), target), 1e-3f);
        EXPECT_EQ(walker->State, 0);
        EXPECT_TRUE(clips->IsPlaying("PF_0_idle_01"));
    });
    ASSERT_TRUE(rig.StepUntil([&] {
        platform::SceneObject* copy = Copy(1, 0);
        float d = 1e9f;
        if (copy) rig.With(1, [&] { d = Vector3::Distance(copy->GetTransform().Position(), target); });
        return d < 0.01f;
    })) << "the other client's copy arrives too";
}

}  // namespace
