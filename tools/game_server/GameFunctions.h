#pragma once
// Every function of the stand-in game server at once, with the plain master-data tables that new players'
// starting inventory and the rules of the others are read from.
//
//   GameServer server;
//   if (auto registered = RegisterGameFunctions(server, fixtures / "masterdata"); !registered) ...
//
// With an empty folder path nothing is read: players start with nothing and the rules that need a table
// refuse.
#include <filesystem>

#include "platform/core/Result.h"
#include "tools/game_server/GameServer.h"

platform::Status RegisterGameFunctions(GameServer& server, const std::filesystem::path& tablesFolder);
