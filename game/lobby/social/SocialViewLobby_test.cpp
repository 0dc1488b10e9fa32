// Two clients in a social room of the 3D lobby on the in-process realtime service: an emote picked on one
// plays on its avatar on the other, and a tap on the floor walks the own avatar there, seen by both.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "game/data/assets/FileManager.h"
#include "game/data/player/ClientData.h"
#include "game/data/tables/ConfigIntData.h"
#include "game/data/tables/SocialAnimationData.h"
#include "game/fighters/ActionActor.h"
#include "game/lobby/LobbyGround.h"
#include "game/lobby/LobbyMain.h"
#include "game/lobby/LobbyPlayerController.h"
#include "game/lobby/social/SocialView.h"
#include "game/realtime/RelayManager.h"
#include "game/screens/ScreenTemplateTypes.h"
#include "game/services/BuiltInResources.h"
#include "game/services/CoroutineHub.h"
#include "game/services/SceneList.h"
#include "game/startup/AssetBundleManager.h"
#include "game/testing/BlankScene.h"
#include "game/testing/FighterFixture.h"
#include "platform/core/Files.h"
#include "platform/engine/Animation.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Collider.h"
#include "platform/engine/Input.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/TemplateComponents.h"
#include "platform/multiplayer/NetworkView.h"
#include "platform/testing/MultiplayerRig.h"

namespace {

using platform::Vector3;
using platform::testing::MultiplayerRig;

constexpr const char* kLobbySettings =
    R"([{"key":"lobbyMaxPlayer","content":20},{"key":"lobbyRoomMaxCount","content":5},)"
    R"({"key":"lobbyJoinThreshold","content":2},{"key":"relayManagerTimeOut","content":3}])";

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

class LobbyEmoteTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(content.error, "");
        for (int i = 0; i < rig.Count(); ++i)
            rig.With(i, [&] { Prepare(i); });
        ASSERT_TRUE(StepReal([&] {
            for (auto& p : prepares)
                if (p.IsRunning()) return false;
            return true;
        }));
        for (int i = 0; i < rig.Count(); ++i)
            rig.With(i, [&] {
                ASSERT_TRUE(AssetBundles::AssetBundleManager::FailedAssetBundles().empty());
                RelayManager::GetInstance()->Init();
            });
        ASSERT_TRUE(rig.StepUntil([&] { return rig.Client(0).InLobby() && rig.Client(1).InLobby(); }));
        for (int i = 0; i < rig.Count(); ++i)
            EnterLobby(i);
        ASSERT_TRUE(rig.StepUntil([&] { return Copy(1, 0) && Copy(0, 1); }));
    }
    void Prepare(int i) {
        platform::Engine& engine = *platform::Engine::Current();
        RegisterBuiltInResources(engine);
        RegisterFighterTemplateTypes(engine.Single<platform::TemplateComponents>());
        RegisterScreenTemplateTypes(engine.Single<platform::TemplateComponents>());
        SceneList::RegisterScenes(engine.Scenes());
        // A scene to start from; the lobby comes over it once connected.
        BlankScene::Load(engine.Scenes());
        FighterFixture::Tables();
        ASSERT_TRUE(SocialAnimationData::GetInstance().SetSocialAnimationInfo(
            R"([{"key": 1, "fileName": "Social_Wave"}, {"key": 2, "fileName": "Social_Bow"},
                {"key": 3, "fileName": "Social_Dance"}])"));
        ClientData& data = ClientData::instance();
        data.clientInfo.emplace();
        data.clientInfo->RelayRealtimeAppID = MultiplayerRig::kAppId;
        data.UID = "uid" + std::to_string(i + 1);
        data.userdata.emplace();
        data.userdata->name = "P" + std::to_string(i + 1);
        data.avatardata.emplace();
        data.avatardata->voiceID = "1";
        data.avatardata->faceID = "3";
        data.avatardata->hairID = "1";
        data.avatardata->hairColorID = "0";
        ASSERT_TRUE(ConfigIntData::GetInstance().SetConfigIntDataInfo(kLobbySettings));
        RelayManager::EnsureInstance();
        AssetBundles::AssetBundleManager::SetSourceAssetBundleURL(content.CdnUrl());
        manifests.push_back(AssetBundles::AssetBundleManager::Initialize());
        prepares.push_back(CoroutineHub::GetInstance()->StartCoroutine(Prepared(manifests.back())));
    }
    static platform::Task Prepared(platform::ManifestLoadOperationPtr manifest) {
        co_await manifest;
        co_await AssetBundles::AssetBundleManager::PrepareAllAssetBundle();
    }
    bool StepReal(const std::function<bool()>& done) {
        for (int round = 0; round < 20000; ++round) {
            if (done()) return true;
            rig.Step();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return false;
    }
    // The lobby scene over the blank one (it joins a social room of its own choice), then "Lobby1".
    void EnterLobby(int i) {
        rig.With(i, [&] {
            if (!LobbyMain::Instance()) platform::Scenes().LoadScene("8_Lobby", platform::LoadSceneMode::Additive);
        });
        auto in = [&](const std::string& name) {
            bool there = false;
            rig.With(i, [&] {
                const auto* current = rig.Client(i).CurrentRoom();
                there = Own() != nullptr && current && (name.empty() || current->Name() == name);
            });
            return there;
        };
        ASSERT_TRUE(rig.StepUntil([&] { return in(""); }));
        rig.With(i, [&] { RelayManager::GetInstance()->GoLobby("Lobby1", false); });
        ASSERT_TRUE(rig.StepUntil([&] { return in("Lobby1"); }));
    }
    int Actor(int i) { return rig.Client(i).LocalPlayer().ActorNumber(); }
    // On the current client: its own avatar, and the avatar of another's actor number.
    static platform::SceneObject* Own() {
        LobbyMain* lobby = LobbyMain::Instance();
        return lobby ? lobby->myPlayer.Get() : nullptr;
    }
    // Client `on`'s copy of client `of`'s avatar, found by its name.
    platform::SceneObject* Copy(int on, int of) {
        platform::SceneObject* found = nullptr;
        const std::string name = "User" + std::to_string(Actor(of));
        rig.With(on, [&] {
            platform::SceneObject* object = platform::Scenes().Find(name);
            if (object && object != Own()) found = object;
        });
        return found;
    }

    PackContent content{Packs(), false};
    MultiplayerRig rig{2};
    std::vector<platform::ManifestLoadOperationPtr> manifests;
    std::vector<platform::TaskHandle> prepares;
};

TEST_F(LobbyEmoteTest, AnEmotePickedOnOneClientPlaysOnItsAvatarOnTheOther) {
    SocialView* view = nullptr;
    rig.With(0, [&] {
        ASSERT_EQ(Own()->Name(), "User" + std::to_string(Actor(0)));
        FileManager::TemplatePtr made = FileManager::LoadUI("SocialPanel");
        ASSERT_NE(made, nullptr);
        view = platform::Scenes().Instantiate(*made)->GetComponentInChildren<SocialView>(true);
        ASSERT_NE(view, nullptr);
        view->Open();
        EXPECT_EQ(SocialView::ChosenFighter(), Own()->GetComponent<ActionActor>()) << "the own avatar in a room";
    });
    ASSERT_NE(view, nullptr);
    rig.StepFrames(2);
    rig.With(0, [&] {
        ASSERT_EQ(view->GetObjects().size(), 3u);
        // The second item's button.
        view->GetObject("1")->Object().SendMessage("DoSocial");
        EXPECT_EQ(Own()->GetComponent<ActionActor>()->CurrentActionState(), ActionActor::Social + 1);
        EXPECT_FALSE(view->GetTransform().Parent()->Object().ActiveSelf()) << "closed";
    });
    auto playing = [&](int on) {
        bool shown = false;
        rig.With(on, [&] {
            platform::SceneObject* avatar = on == 0 ? Own() : nullptr;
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
        auto* fighter = Own()->GetComponent<ActionActor>();
        fighter->CurrentActionState(ActionActor::PreAttack);
        FileManager::TemplatePtr made = FileManager::LoadUI("SocialPanel");
        SocialView* other = platform::Scenes().Instantiate(*made)->GetComponentInChildren<SocialView>(true);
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
        platform::SceneObject* own = Own();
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
        platform::Input::Script().PressKey(platform::KeyCode::Mouse0);
    });
    rig.StepFrames(1);
    rig.With(0, [&] {
        platform::Input::Script().ReleaseKey(platform::KeyCode::Mouse0);
        EXPECT_EQ(walker->State, 1);
        EXPECT_TRUE(clips->IsPlaying("PF_0_run"));
    });
    rig.StepFrames(125);  // 10 units at 5 a second, and a frame to stand
    rig.With(0, [&] {
        EXPECT_LT(Vector3::Distance(Own()->GetTransform().Position(), target), 1e-3f);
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
