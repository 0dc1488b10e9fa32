#pragma once
// Two clients on the in-process realtime service brought to the 3D lobby on the real road: each has the
// fighter tables, a player with an avatar map and the lobby settings, prepares the given packs from a
// loopback content server and is connected by the relay manager; EnterLobby then loads the lobby scene
// and moves the client into a social room. A test adds its own set-up for each client in PrepareClient.
//
//   class EmoteTest : public LobbyRoomFixture {
//   protected:
//       EmoteTest() : LobbyRoomFixture(Packs()) {}
//       void PrepareClient(int) override { RegisterScreenTemplateTypes(...); }
//   };
//   TEST_F(EmoteTest, ...) { EnterLobby(0, "Lobby1"); rig.With(0, [&] { MyAvatar()->...; }); }
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "game/data/player/ClientData.h"
#include "game/data/tables/ConfigIntData.h"
#include "game/lobby/LobbyMain.h"
#include "game/realtime/RelayManager.h"
#include "game/services/BuiltInResources.h"
#include "game/services/CoroutineHub.h"
#include "game/services/SceneList.h"
#include "game/startup/AssetBundleManager.h"
#include "game/testing/BlankScene.h"
#include "game/testing/FighterFixture.h"
#include "game/testing/PackContent.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/TemplateComponents.h"
#include "platform/testing/MultiplayerRig.h"

class LobbyRoomFixture : public ::testing::Test {
protected:
    static constexpr const char* kLobbySettings =
        R"([{"key":"lobbyMaxPlayer","content":20},{"key":"lobbyRoomMaxCount","content":5},)"
        R"({"key":"lobbyJoinThreshold","content":2},{"key":"relayManagerTimeOut","content":3}])";

    explicit LobbyRoomFixture(
        std::vector<platform::AssetPackContents> packs = FighterFixture::AssemblyPacks())
        : content{std::move(packs), false} {}

    // Both clients prepared and connected, in no room yet.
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
    }
    // On client i, after the fighter tables and before the player's data.
    virtual void PrepareClient(int) {}

    void Prepare(int i) {
        platform::Engine& engine = *platform::Engine::Current();
        RegisterBuiltInResources(engine);
        RegisterFighterTemplateTypes(engine.Single<platform::TemplateComponents>());
        SceneList::RegisterScenes(engine.Scenes());
        // A scene to start from; the lobby comes over it once connected.
        BlankScene::Load(engine.Scenes());
        FighterFixture::Tables();
        PrepareClient(i);
        ClientData& data = ClientData::instance();
        data.clientInfo.emplace();
        data.clientInfo->RelayRealtimeAppID = platform::testing::MultiplayerRig::kAppId;
        data.UID = "uid" + std::to_string(i + 1);
        data.serviceToken = platform::testing::MultiplayerRig::Token(data.UID);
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
        prepares.push_back(CoroutineHub::GetInstance()->RunTask(Prepared(manifests.back())));
    }
    static platform::Task Prepared(platform::ManifestLoadOperationPtr manifest) {
        co_await manifest;
        co_await AssetBundles::AssetBundleManager::PrepareAllAssetBundle();
    }
    // Steps the rig with real pauses, for the content server's answers.
    bool StepReal(const std::function<bool()>& done) {
        for (int round = 0; round < 20000; ++round) {
            if (done()) return true;
            rig.Step();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return false;
    }
    // The lobby scene over whatever is loaded (it joins a social room of its own choice), then the
    // social room asked for.
    void EnterLobby(int i, const std::string& room) {
        rig.With(i, [&] {
            if (!LobbyMain::Instance())
                platform::Scenes().LoadScene("8_Lobby", platform::LoadSceneMode::Additive);
        });
        auto in = [&](const std::string& name) {
            bool there = false;
            rig.With(i, [&] {
                const auto* current = rig.Client(i).CurrentRoom();
                there = MyAvatar() != nullptr && current && (name.empty() || current->Name() == name);
            });
            return there;
        };
        ASSERT_TRUE(rig.StepUntil([&] { return in(""); }));
        rig.With(i, [&] { RelayManager::GetInstance()->GoLobby(room, false); });
        ASSERT_TRUE(rig.StepUntil([&] { return in(room); }));
    }
    // On the current client: its own avatar.
    static platform::SceneObject* MyAvatar() {
        LobbyMain* lobby = LobbyMain::Instance();
        return lobby ? lobby->myPlayer.Get() : nullptr;
    }
    int Actor(int i) { return rig.Client(i).LocalPlayer().ActorNumber(); }

    PackContent content;
    platform::testing::MultiplayerRig rig{2};
    std::vector<platform::ManifestLoadOperationPtr> manifests;
    std::vector<platform::TaskHandle> prepares;
};
