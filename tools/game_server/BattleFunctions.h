#pragma once
// The stand-in game server's battle and matchmaking functions, over the player records of PlayerWorld
// and the stages of the world's Catalogue, with the rooms and teams kept in `world.Part<BattleWorld>()`:
// - "EnterBattle" opens a stage room for the caller and the teammates, spending the stage's "cost" in
//   action points, and answers each member's rewards (the stage's experience and gold);
// - "ExitBattle" grants the caller's rewards once, records the stars won as the stage's progress and
//   counts the caller's "battle" tasks of that area;
// - "ReviveInBattle" costs kReviveGemCost gems in a room the caller entered (or is refused on request);
// - "SignUpPvP" makes a team of the waiting room's players, "CancelSignUpPvP" drops it while unmatched,
//   "GetSignUpResultPvP" matches it with the earliest other waiting team of the same kind and size and
//   names the match room, "ExitPvP" counts the result once per player and room (a win gives
//   kRankPointsPerMatch rank points, a defeat takes them, down to 0).
//
//   RegisterBattleFunctions(server);
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/data/player/ClientDataRecords.h"
#include "tools/game_server/GameServer.h"

constexpr int kReviveGemCost = 10;
constexpr int kRankPointsPerMatch = 10;

class BattleWorld {
public:
    struct StageRoom {
        int areaID = 0;
        int stageID = 0;
        std::map<std::string, ClientDataRecords::BattleReward> rewards;
        std::set<std::string> exited;
        // The master client's log, as last sent.
        std::string battleLog;
    };
    struct Team {
        int pvpType = 0;
        std::vector<std::string> members;
        // The match room once matched; "" while waiting.
        std::string roomID;
        std::vector<std::string> team0UID, team1UID;
    };
    struct MatchRoom {
        std::set<std::string> players;
        std::set<std::string> reported;
    };

    // Every "ExitBattle" and "ExitPvP" received with its parameters read, refused ones included, in
    // arrival order, for tests to read.
    struct ExitBattleReport {
        std::string uid, roomID;
        std::vector<int> starCondition;
        std::string battleLog;
    };
    struct ExitPvPReport {
        std::string uid, roomID;
        int result = 0;
    };
    std::vector<ExitBattleReport> exitBattleReports;
    std::vector<ExitPvPReport> exitPvPReports;

    std::map<std::string, StageRoom> stageRooms;
    // By pvpTeamUID, in sign-up order of their numbers.
    std::map<std::string, Team> teams;
    std::vector<std::string> waiting;
    std::map<std::string, MatchRoom> matchRooms;
    int teamsMade = 0;
    int matchesMade = 0;
    // Cancelled sign-ups, whose polls answer kSignUpOver.
    std::set<std::string> over;
    // A setting: a polled team that finds no other is matched alone, with an empty team1UID.
    bool pairLoneTeams = false;
    // A setting: the loot every member of a stage room entered from now on is given on leaving it
    // (empty: gold and experience alone).
    std::vector<ClientDataRecords::Stuff> stageLoots;
    // A setting: while not empty, every "ReviveInBattle" is refused with this text as the reply's
    // `result` (a caption key the client shows), before anything is spent.
    std::string refuseReviveWith;
};

// The poll's answers for a sign-up that is over, and for one still waiting for its pairing.
constexpr int kSignUpOver = -638;
constexpr int kStillWaiting = 1;

void RegisterBattleFunctions(GameServer& server);
