#pragma once
// Reply records of the battle and matchmaking functions that the player cache keeps.
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "game/data/player/ClientDataRecords.h"
#include "game/server/api/Response.h"

namespace APIData {

// "EnterBattle": what each player in the room will receive, by UID.
struct EnterBattleResult : Response {
    std::optional<std::map<std::string, ClientDataRecords::BattleReward>> playerRewards;

    static constexpr auto JsonMembers() {
        return std::tuple_cat(
            Response::JsonMembers(),
            std::make_tuple(platform::JsonField("playerRewards", &EnterBattleResult::playerRewards)));
    }
};

// "ExitBattle": what this player received.
struct ExitBattleResult : Response {
    std::optional<ClientDataRecords::BattleReward> finalRewards;
    std::optional<std::vector<std::string>> updateList;

    static constexpr auto JsonMembers() {
        return std::tuple_cat(
            Response::JsonMembers(),
            std::make_tuple(platform::JsonField("finalRewards", &ExitBattleResult::finalRewards),
                            platform::JsonField("updateList", &ExitBattleResult::updateList)));
    }
};

// "SignUpPvP".
struct SignUpPvPResponse : Response {
    // The signed-up team, named again when cancelling and when asking for the match.
    std::string pvpTeamUID;

    static constexpr auto JsonMembers() {
        return std::tuple_cat(Response::JsonMembers(), std::make_tuple(platform::JsonField(
                                                           "pvpTeamUID", &SignUpPvPResponse::pvpTeamUID)));
    }
};

// "GetSignUpResultPvP"; the battle also makes these itself.
struct GetSignUpResultPvPResponse : Response {
    // The match room to join; "" while no match is found.
    std::string roomID;
    std::optional<std::vector<std::string>> team0UID;
    std::optional<std::vector<std::string>> team1UID;

    static constexpr auto JsonMembers() {
        using R = GetSignUpResultPvPResponse;
        return std::tuple_cat(Response::JsonMembers(),
                              std::make_tuple(platform::JsonField("roomID", &R::roomID),
                                              platform::JsonField("team0UID", &R::team0UID),
                                              platform::JsonField("team1UID", &R::team1UID)));
    }
};

// "ExitPvP": the account record after the match.
struct ExitPVPResult : Response {
    std::optional<ClientDataRecords::UserData> userdata;
    std::optional<std::vector<std::string>> updateList;

    static constexpr auto JsonMembers() {
        return std::tuple_cat(Response::JsonMembers(),
                              std::make_tuple(platform::JsonField("userdata", &ExitPVPResult::userdata),
                                              platform::JsonField("updateList", &ExitPVPResult::updateList)));
    }
};

}  // namespace APIData
