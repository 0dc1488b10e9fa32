#pragma once
// Several client engines, each signed in on its own account of the stand-in game server ("P1", "P2" …
// on devices "chat-device1" …), each with the fixture packs loaded (the chat window is the ui pack's
// template "ChatUI") and in the room "5_MyRoom", whose chat objects connect to one chat service in
// process (or over the simulating network, or over ENet on loopback); the room's realtime connection
// goes to an in-process realtime service. Each player's data folder outlives its engine,
// so a player can come back on a fresh engine. Rounds service the chat service, then step every engine
// with it made current; the game server answers on its own threads, so waits are bounded in real time.
//
//   ChatStack stack(3);
//   ASSERT_TRUE(stack.EnterAll());
//   stack.With(0, [] { ChatManager::GetInstance()->PublishMessage("大廳", "hello"); });
//   ASSERT_TRUE(stack.Until([&] { return stack.LobbyChat(1).find("P1: hello") != std::string::npos; }));
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/data/player/ClientData.h"
#include "game/lobby/LobbyMode.h"
#include "game/screens/ScreenTemplateTypes.h"
#include "game/screens/chat/ChatManager.h"
#include "game/screens/chat/ChatUI.h"
#include "game/server/ServerAPI.h"
#include "game/services/BuiltInResources.h"
#include "game/services/CoroutineHub.h"
#include "game/services/SceneList.h"
#include "game/startup/AssetBundleManager.h"
#include "game/testing/PackContent.h"
#include "game/testing/ServerTestBed.h"
#include "platform/core/JsonRecord.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/TemplateComponents.h"
#include "platform/multiplayer/LocalNetwork.h"
#include "platform/multiplayer/MultiplayerClient.h"
#include "platform/multiplayer/MultiplayerServer.h"
#include "platform/testing/ChatRig.h"
#include "platform/testing/MultiplayerRig.h"
#include "platform/testing/TestEngine.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/TextLines.h"

namespace game::testing {

class ChatStack {
public:
    explicit ChatStack(int players, const platform::net::LinkConditions* conditions = nullptr)
        : chat_(0, conditions) {
        Begin(players);
    }
    // The chat service runs elsewhere, reached over ENet at host:port.
    ChatStack(int players, const std::string& chatAddress) : chat_(0, chatAddress) { Begin(players); }
    void Begin(int players) {
        auto registered = RegisterGameFunctions(server_, ServerTestBed::FixtureTables());
        EXPECT_TRUE(registered) << registered.error();
        server_.WithWorld([&](GameWorld& world) {
            // The game server signs what the services check.
            world.Part<AccountWorld>().serviceSecret = platform::testing::kTestServiceSecret;
            world.Part<AccountWorld>().clientInfo.RelayChatAppID = platform::testing::ChatRig::kAppId;
            world.Part<AccountWorld>().clientInfo.RelayRealtimeAppID = "chat-stack-realtime";
        });
        for (int i = 0; i < players; ++i) {
            auto player = std::make_unique<Player>();
            player->device = "chat-device" + std::to_string(i + 1);
            const std::string name = "P" + std::to_string(i + 1);
            player->seqID = server_.WithWorld([&](GameWorld& world) {
                world.Part<AccountWorld>().acceptNamedAccount = true;  // the players start past the log-in
                auto& account = world.Part<AccountWorld>().NewAccount(player->device);
                account.name = name;
                // A look of the player's own gender, as the friend screens search and draw it.
                account.avatar = platform::Json{{"gender", i % 2}, {"voiceID", "1"}, {"faceID", "1"},
                                                {"hairID", "1"}, {"hairColorID", "1"}};
                return account.seqID;
            });
            players_.push_back(std::move(player));
            Start(i);
        }
    }
    ~ChatStack() {
        while (!players_.empty())
            players_.pop_back();
    }

    int Count() const { return static_cast<int>(players_.size()); }
    platform::testing::ChatRig& Chat() { return chat_; }
    GameServer& Server() { return server_; }
    platform::Engine& EngineAt(int i) { return **players_[i]->run; }
    platform::LogCapture& Log(int i) { return players_[i]->run->Log(); }

    void With(int i, const std::function<void()>& fn) {
        platform::Engine::Scope scope(EngineAt(i));
        fn();
    }
    template <typename T>
    T On(int i, const std::function<T()>& fn) {
        platform::Engine::Scope scope(EngineAt(i));
        return fn();
    }

    void Step() {
        relay_.Service();
        chat_.Step();
        for (auto& player : players_) {
            platform::Engine::Scope scope(**player->run);
            (**player->run).Step();
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    bool Until(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        auto end = std::chrono::steady_clock::now() + timeout;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end) return false;
            Step();
        }
        return true;
    }
    void Frames(int rounds) {
        for (int i = 0; i < rounds; ++i)
            Step();
    }

    // Every player in the room with its chat connected.
    bool EnterAll() {
        return Until([&] {
            for (int i = 0; i < Count(); ++i)
                if (!CanChat(i)) return false;
            return true;
        });
    }
    bool CanChat(int i) {
        return On<bool>(i, [] {
            ChatManager* manager = ChatManager::Find();
            return manager && manager->chatClient && manager->chatClient->CanChat();
        });
    }
    // The player's engine goes; a fresh one starts on the same data folder and enters the room.
    void Restart(int i) {
        players_[i]->run.reset();
        Start(i);
    }

    std::string LobbyChat(int i) {
        return On<std::string>(i, [] {
            LobbyMode* lobby = LobbyMode::instance();
            platform::TextLines* box = lobby ? lobby->chatBox.Get() : nullptr;
            std::string out;
            if (box)
                for (const auto& line : box->Paragraphs())
                    out += line + "\n";
            return out;
        });
    }
    // The chat window's shown lines, as the player reads them.
    std::string WindowLines(int i) {
        return On<std::string>(i, [] {
            ChatUI* window = ChatUI::instance();
            platform::TextLines* lines = window ? window->chatTextList.Get() : nullptr;
            platform::TextLabel* label = lines ? lines->textLabel.Get() : nullptr;
            return label ? label->ProcessedText() : std::string();
        });
    }
    std::string Heading(int i) {
        return On<std::string>(i, [] {
            ChatUI* window = ChatUI::instance();
            platform::TextLabel* label = window ? window->chatChannelLabel.Get() : nullptr;
            return label ? label->ProcessedText() : std::string();
        });
    }

private:
    struct Player {
        std::string device;
        std::string seqID;
        platform::testing::TempFolder folder{"chat-player"};
        std::unique_ptr<platform::testing::DeviceRun> run;
    };

    void Start(int i) {
        Player& player = *players_[i];
        player.run = std::make_unique<platform::testing::DeviceRun>(player.folder.Path());
        platform::Engine& engine = **player.run;
        platform::Engine::Scope scope(engine);
        RegisterBuiltInResources(engine);
        RegisterScreenTemplateTypes(engine.Single<platform::TemplateComponents>());
        SceneList::RegisterScenes(engine.Scenes());
        // The packs, as the download scene loads them.
        AssetBundles::AssetBundleManager::SetSourceAssetBundleURL(content_.CdnUrl());
        auto manifest = AssetBundles::AssetBundleManager::Initialize();
        EXPECT_TRUE(platform::testing::StepUntilReal(engine, [&] { return manifest->IsDone(); }));
        platform::TaskHandle prepare =
            CoroutineHub::GetInstance()->RunTask(AssetBundles::AssetBundleManager::PrepareAllAssetBundle());
        EXPECT_TRUE(platform::testing::StepUntilReal(engine, [&] { return !prepare.IsRunning(); }));
        EXPECT_TRUE(AssetBundles::AssetBundleManager::FailedAssetBundles().empty());
        engine.PersistentData().WriteText("Global.txt",
                                          R"({"game_server_address":"127.0.0.1","game_server_port":")" +
                                              std::to_string(server_.Port()) + R"("})");
        chat_.Point(engine);
        // The room also connects to the realtime service; an in-process one answers it.
        auto& relay = platform::net::MultiplayerClient::Of(engine);
        relay.SetTransportFactory(relayNetwork_.Factory());
        relay.Settings().server = "local:relay";
        ClientData::instance().LocalDataCache = LocalDataCacheObject{player.seqID, player.device, ""};
        bool informed = false;
        ServerAPI::DownloadClientInfo([&](auto response) {
            if (response && !response->IsFailed && !response->Result.empty())
                if (auto info = platform::FromJsonText<APIData::ClientInfo>(response->Result))
                    ClientData::instance().clientInfo = std::move(*info);
            informed = true;
        });
        EXPECT_TRUE(platform::testing::StepUntilReal(engine, [&] { return informed; }));
        EXPECT_TRUE(ClientData::instance().clientInfo.has_value());
        // The log-in hands out the services' credential.
        bool loggedIn = false;
        ServerAPI::Login([&](auto) { loggedIn = true; });
        EXPECT_TRUE(platform::testing::StepUntilReal(engine, [&] { return loggedIn; }));
        EXPECT_FALSE(ClientData::instance().serviceToken.empty());
        ChatManager::GetInstance();
        // The room's first start asks for the whole player data, the name included.
        LobbyMode::isFirstTime() = true;
        engine.Scenes().LoadScene("5_MyRoom");
    }

    GameServer server_;
    PackContent content_;
    platform::net::LocalNetwork relayNetwork_;
    std::unique_ptr<platform::net::ServerTransport> relayListener_ = relayNetwork_.Listen("local:relay");
    platform::net::MultiplayerServer relay_{*relayListener_,
                                            platform::testing::MultiplayerRig::ServerOptions()};
    platform::testing::ChatRig chat_;
    std::vector<std::unique_ptr<Player>> players_;
};

}  // namespace game::testing
