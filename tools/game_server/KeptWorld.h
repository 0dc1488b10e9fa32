#pragma once
// The stand-in game server's accounts and player records kept in a work folder across restarts, so that
// a device that logged in before finds its account again: "accounts.json" and "players.json", readable
// by their owner only, read at start and written after every call that may change them; a call whose
// change cannot be written is undone and refused. The rest of the world (gifts, tasks, friends,
// matchmaking) lasts as long as the server runs.
//
//   GameServer server({.listenAtOnce = false});
//   RegisterAccountFunctions(server);
//   RegisterPlayerDataFunctions(server, starting);
//   if (auto kept = KeepWorldIn(server, workFolder); !kept) ... kept.error() ...
//   server.Start();
#include <filesystem>

#include "platform/core/Result.h"
#include "tools/game_server/GameServer.h"

// Reads what the folder keeps (nothing on a first start) and writes the world there from now on. Fails,
// changing nothing, when a kept file cannot be read as the world or the server already answers.
platform::Status KeepWorldIn(GameServer& server, const std::filesystem::path& folder);
