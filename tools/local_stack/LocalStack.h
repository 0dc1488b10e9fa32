#pragma once
// The client's outside world on one machine: the stand-in game server with its start-up and account
// functions, a content server publishing the master-data archive and the asset packs built from the
// fixtures, the realtime multiplayer service and the chat service. The game server's "GetClientInfo" names
// the content server and hands out the realtime and chat services' application ids and addresses
// ("ca_server_address" and "ca_server_port", "chat_server_address" and "chat_server_port": the ports in
// use), its "Login" the credential both services take the player's UID with (signed with a secret made
// for the run), and its "GetClientDataMD5" the archive's fingerprint.
//
//   LocalStack::Options options;
//   options.fixtures = "tests/fixtures";     // its masterdata/ and packs/
//   options.workFolder = temp;               // the content server's files go under it
//   auto stack = LocalStack::Start(options);
//   if (!stack) ... stack.error() ...
//   (*stack)->GameServerPort();
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/server/BuildSettings.h"
#include "platform/engine/AssetPackFormat.h"
#include "platform/core/Result.h"
#include "tools/content_server/ContentServer.h"
#include "tools/game_server/GameServer.h"
#include "tools/chat_server/ChatServerHost.h"
#include "tools/realtime_server/RealtimeServer.h"

class LocalStack {
public:
    struct Options {
        std::filesystem::path fixtures;
        // The content server's files, and the game server's accounts kept across restarts.
        std::filesystem::path workFolder;
        std::string host = "127.0.0.1";
        // 0: an ephemeral port.
        int gameServerPort = 0;
        // The realtime service's UDP port (0: an ephemeral one) and the application id clients connect with.
        int realtimePort = 0;
        std::string realtimeAppId = "local-realtime";
        // Likewise for the chat service.
        int chatPort = 0;
        std::string chatAppId = "local-chat";
        BuildSettings settings = BuildSettings::FromEnvironment();
        // Packs published beside the fixture packs; one named like a fixture pack adds its assets to it.
        std::vector<platform::AssetPackContents> extraPacks;
        // Tables of the published master data replaced (or added) by name, such as
        // "QuestData/Script/testStage.json"; the stand-in game server keeps the fixture tables.
        std::map<std::string, std::string> replacedTables;
    };

    // Builds the archive and the packs, then starts both servers. Fails (with the reason) when a fixture
    // does not build or the game server's port cannot be bound.
    static platform::Result<std::unique_ptr<LocalStack>> Start(Options options);

    GameServer& Game() { return *game_; }
    ContentServer& Content() { return *content_; }
    int GameServerPort() const { return game_->Port(); }
    RealtimeServer& Realtime() { return *realtime_; }
    // "host:port" of the realtime service.
    std::string RealtimeAddress() const { return realtime_->Address(); }
    ChatServerHost& Chat() { return *chat_; }
    // "host:port" of the chat service.
    std::string ChatAddress() const { return chat_->Address(); }
    // The client configuration "Global.txt" that points a client at this game server.
    std::string ClientConfig() const;

private:
    LocalStack() = default;

    std::unique_ptr<ContentServer> content_;
    std::unique_ptr<GameServer> game_;
    std::unique_ptr<RealtimeServer> realtime_;
    std::unique_ptr<ChatServerHost> chat_;
};
