#pragma once
// Players of battle tests on the stand-in game server, past the log-in: an account per device with a name,
// a look and the starter weapon, and its player record; and the client side of one, pointed at the
// stand-in and holding the account's cache.
//
//   const StandInPlayers::Ids ids = StandInPlayers::Add(server, "device-P1", "P1");
//   rig.With(0, [&] { StandInPlayers::PlayAs(server, ids, "device-P1"); });
#include <functional>
#include <string>
#include <utility>

#include "game/data/player/ClientData.h"
#include "platform/core/Json.h"
#include "platform/engine/Engine.h"
#include "tools/game_server/AccountFunctions.h"
#include "tools/game_server/GameServer.h"
#include "tools/game_server/PlayerDataFunctions.h"

namespace StandInPlayers {

struct Ids {
    std::string uid;
    std::string seq;
};

// The account of `device` named `name`, and its player record, which `adjust` may change first.
inline Ids Add(GameServer& server, const std::string& device, const std::string& name,
               const std::function<void(APIData::UserDataResponse&)>& adjust = {}) {
    return server.WithWorld([&](GameWorld& world) {
        world.Part<AccountWorld>().acceptNamedAccount = true;  // the players start past the log-in
        AccountWorld::Account& account = world.Part<AccountWorld>().NewAccount(device);
        account.name = name;
        account.avatar = platform::Json{
            {"gender", 0}, {"voiceID", "1"}, {"faceID", "2"}, {"hairID", "3"}, {"hairColorID", "4"}};
        account.weaponID = 1000003;
        APIData::UserDataResponse* player = world.Part<PlayerWorld>().PlayerOf(world, account.uid);
        if (player && adjust) adjust(*player);
        return Ids{account.uid, account.seqID};
    });
}

// On the current client: the stand-in's address in "Global.txt", and the account as the client caches it.
inline void PlayAs(const GameServer& server, const Ids& ids, const std::string& device) {
    platform::Engine::Current()->PersistentData().WriteText(
        "Global.txt", R"({"game_server_address":"127.0.0.1","game_server_port":")" +
                          std::to_string(server.Port()) + R"("})");
    ClientData& data = ClientData::instance();
    data.LocalDataCache = LocalDataCacheObject{ids.seq, device, ""};
    data.UID = ids.uid;
}

}  // namespace StandInPlayers
