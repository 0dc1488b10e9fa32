#pragma once
// The stand-in game server's push functions: "GetPushData" answers the caller's push record and
// "SetPushData" replaces it with the "pushData" the client sends (the JSON text of its settings record,
// of which the server keeps "PushID" and "isEnablePush"). Kept per account in `world.Part<PushWorld>()`.
//
//   GameServer server;
//   RegisterAccountFunctions(server);
//   RegisterPushFunctions(server);
#include <map>
#include <string>

#include "platform/core/Json.h"
#include "tools/game_server/GameServer.h"

class PushWorld {
public:
    struct PushRecord {
        // Null while the device has no registration id.
        platform::Json PushID = nullptr;
        bool isEnablePush = true;
        // The "platform" of the last "SetPushData".
        int platform = 0;
    };

    // By UID. An account without one answers its log-in's push id, switched on.
    std::map<std::string, PushRecord> records;
};

// Registers "GetPushData" and "SetPushData", replacing any earlier handler of those names.
void RegisterPushFunctions(GameServer& server);
