/*
 * Answers the battle and matchmaking calls of the game server by reading and changing the world's
 * shared parts. A stage room lives from EnterBattle, which fixes each member's rewards, to
 * ExitBattle, which pays them out once per player, and ReviveInBattle works only between the two.
 * A PvP team goes from SignUpPvP into a waiting list, and it is the polls of GetSignUpResultPvP
 * that pair teams and make match rooms, in which ExitPvP then accepts one result per player. The
 * handlers finish their checks before they change player records, rooms or teams, so a refused
 * call leaves those as they were.
 */
#include "tools/game_server/BattleFunctions.h"

#include <algorithm>
#include <utility>

#include "game/server/api/CollectionName.h"
#include "platform/core/JsonRecord.h"
#include "tools/game_server/CallParams.h"
#include "tools/game_server/Catalogue.h"
#include "tools/game_server/Inventory.h"
#include "tools/game_server/PlayerDataFunctions.h"
#include "tools/game_server/RewardFunctions.h"

namespace {

using platform::Json;
using Reply = GameServer::Reply;
using Kind = Catalogue::Kind;
using Collection = APIData::CollectionName;
using namespace params;

// These codes stay clear of the shared ones in params. Some serve several cases: kAlreadyDone
// answers a second exit, a second match result and the cancelling of a matched team, while
// kNotEnough covers both action points and gems.
constexpr int kNoSuchStage = -20;
constexpr int kNotInRoom = -21;
constexpr int kAlreadyDone = -22;
constexpr int kNotEnough = -23;
constexpr int kNoSuchTeam = -24;

// Only the caller pays the stage's cost, and pays it on each entry; teammates get a reward entry
// without being charged. Every check comes before the points are taken.
Reply EnterBattle(const GameServer::Call& call) {
    const std::string roomID = TextOf(call.param, "roomID");
    auto teammates = TextList(call.param, "teammateUID");
    // An empty array is a valid list here and means playing alone; only a missing or mistyped one
    // is refused.
    auto areaID = Integer(call.param, "areaID");
    auto stageID = Integer(call.param, "stageID");
    if (roomID.empty() || !teammates || !areaID || !stageID)
        return Refusal(kBadRequest, "roomID, teammateUID, areaID and stageID are needed");
    PlayerWorld& players = call.world.Part<PlayerWorld>();
    const std::string caller = CallersUID(call);
    APIData::UserDataResponse* player = players.PlayerOf(call.world, caller);
    if (!player) return Refusal(kUnknownAccount, "unknown account");
    const Json* stage = call.world.Part<Catalogue>().Stage(*areaID, *stageID);
    if (!stage) return Refusal(kNoSuchStage, "no such stage");
    // A missing cost reads as 0 and a negative one is raised to 0, so entering can never add
    // action points.
    const int cost = std::max(IntegerOf(*stage, "cost"), 0);
    if (player->userdata->actionPoint < cost) return Refusal(kNotEnough, "not enough action points");
    player->userdata->actionPoint -= cost;

    // Entering again before leaving keeps the room's rewards for those already in it.
    BattleWorld::StageRoom& room = call.world.Part<BattleWorld>().stageRooms[roomID];
    room.areaID = *areaID;
    room.stageID = *stageID;
    std::vector<std::string> members = {caller};
    // Teammates without a player record are left out silently, where SignUpPvP refuses the whole
    // call. The caller is already first in the list and is not added again.
    for (const std::string& uid : *teammates)
        if (uid != caller && players.PlayerOf(call.world, uid)) members.push_back(uid);
    for (const std::string& uid : members) {
        ClientDataRecords::BattleReward reward;
        // The loot setting is taken as it stands on entry, so changing stageLoots later does not
        // alter the rewards of members already in the room.
        reward.loots = call.world.Part<BattleWorld>().stageLoots;
        reward.experience = IntegerOf(*stage, "experience");
        reward.gold = IntegerOf(*stage, "gold");
        // emplace leaves an existing entry alone. That is what keeps earlier rewards on a second
        // entry, and it also makes a teammate named twice harmless.
        room.rewards.emplace(uid, reward);
    }
    Json reply = Ok();
    // The whole room is answered, including members added by earlier calls with the same roomID.
    reply["playerRewards"] = platform::ToJson(room.rewards);
    return Reply::Record(reply);
}

// Pays out what EnterBattle stored for the caller rather than anything the client claims. The only
// claim that counts is the star list, and it is checked against the stage's own row.
Reply ExitBattle(const GameServer::Call& call) {
    const std::string roomID = TextOf(call.param, "roomID");
    auto stars = IntegerList(call.param, "starCondition");
    auto battleLog = Text(call.param, "battleLog");
    if (roomID.empty() || !stars || !battleLog)
        return Refusal(kBadRequest, "roomID, starCondition and battleLog");
    PlayerWorld& players = call.world.Part<PlayerWorld>();
    const std::string caller = CallersUID(call);
    BattleWorld& battles = call.world.Part<BattleWorld>();
    // Recorded ahead of the account and room checks, so that refused exits show up in the reports
    // too.
    battles.exitBattleReports.push_back({caller, roomID, *stars, *battleLog});
    APIData::UserDataResponse* player = players.PlayerOf(call.world, caller);
    if (!player) return Refusal(kUnknownAccount, "unknown account");
    auto room = battles.stageRooms.find(roomID);
    // The test against end() must come first, because the second half reads through the iterator.
    if (room == battles.stageRooms.end() || !room->second.rewards.contains(caller))
        return Refusal(kNotInRoom, "not in that room");
    if (room->second.exited.contains(caller)) return Refusal(kAlreadyDone, "already left that room");
    const Catalogue& catalogue = call.world.Part<Catalogue>();
    const Json* stage = catalogue.Stage(room->second.areaID, room->second.stageID);
    // Without a stage row or a proper "starCondition" list nothing is allowed: any star is then
    // refused, while an empty star list still passes.
    auto allowed = stage ? IntegerList(*stage, "starCondition") : std::nullopt;
    if (stars->size() > 3) return Refusal(kBadRequest, "at most three stars");
    for (int star : *stars)
        if (!allowed || std::find(allowed->begin(), allowed->end(), star) == allowed->end())
            return Refusal(kBadRequest, "the stage has no such star condition");

    // From here on nothing is refused. The mark is what makes a repeated call end in kAlreadyDone
    // instead of a second payout.
    room->second.exited.insert(caller);
    // An empty log does not wipe one that another member has already sent.
    if (!battleLog->empty()) room->second.battleLog = *battleLog;
    const ClientDataRecords::BattleReward reward = room->second.rewards.at(caller);
    Inventory stock(players, *player, catalogue);
    stock.Grant(Kind::Gold, 0, reward.gold);
    // Experience is added to the record directly rather than through the stock, so the collection
    // has to be named to the stock by hand for the update list.
    player->userdata->experience += reward.experience;
    stock.Touch(Collection::USER_DATA);
    // Loots are optional in the record, so their presence is tested before the list is walked. The
    // kind of each loot comes from the catalogue table that holds its id.
    if (reward.loots)
        for (const auto& loot : *reward.loots)
            stock.Grant(catalogue.KindOfID(loot.id), loot.id, loot.amount);

    RewardWorld& rewards = call.world.Part<RewardWorld>();
    // Uses the area and stage remembered by the room, since the exit call itself names neither.
    rewards.RecordStars(caller, room->second.areaID, room->second.stageID, *stars);
    rewards.CountBattle(catalogue, caller, room->second.areaID);

    Json reply = Ok();
    reply["finalRewards"] = platform::ToJson(reward);
    // Read after the last grant, so that the list covers everything handed out above.
    reply["updateList"] = stock.UpdateList();
    return Reply::Record(reply);
}

// Takes the price and leaves the room untouched, so each further revive in the same battle costs
// the gems again.
Reply ReviveInBattle(const GameServer::Call& call) {
    const std::string roomID = TextOf(call.param, "roomID");
    PlayerWorld& players = call.world.Part<PlayerWorld>();
    const std::string caller = CallersUID(call);
    APIData::UserDataResponse* player = players.PlayerOf(call.world, caller);
    if (!player) return Refusal(kUnknownAccount, "unknown account");
    BattleWorld& battles = call.world.Part<BattleWorld>();
    constexpr int kRefusedOnRequest = -25;
    // Tested before the room and the gems, so while the setting is on, even a caller outside the
    // room gets this refusal.
    if (!battles.refuseReviveWith.empty()) return Refusal(kRefusedOnRequest, battles.refuseReviveWith);
    auto room = battles.stageRooms.find(roomID);
    // Being in a room means having a reward entry and not having exited; after ExitBattle a revive
    // is refused like one from a stranger.
    if (room == battles.stageRooms.end() || !room->second.rewards.contains(caller) ||
        room->second.exited.contains(caller))
        return Refusal(kNotInRoom, "not in that room");
    Inventory stock(players, *player, call.world.Part<Catalogue>());
    // Has comes before Spend so that a player short of gems is refused with the balance unchanged.
    if (!stock.Has(Kind::Gem, 0, kReviveGemCost)) return Refusal(kNotEnough, "not enough gems");
    stock.Spend(Kind::Gem, 0, kReviveGemCost);
    return Reply::Record(Ok());
}

// pvpType doubles as the upper limit of the team size: type 2 takes one or two players, type 3 up
// to three. The caller must be in the list, which is stored as sent.
Reply SignUpPvP(const GameServer::Call& call) {
    auto pvpType = Integer(call.param, "pvpType");
    auto members = TextList(call.param, "teammateUID");
    if (!pvpType || *pvpType < 1 || *pvpType > 3 || !members)
        return Refusal(kBadRequest, "pvpType 1 to 3 and teammateUID are needed");
    const std::string caller = CallersUID(call);
    PlayerWorld& players = call.world.Part<PlayerWorld>();
    if (!players.PlayerOf(call.world, caller)) return Refusal(kUnknownAccount, "unknown account");
    if (std::find(members->begin(), members->end(), caller) == members->end() || members->empty() ||
        static_cast<int>(members->size()) > *pvpType)
        return Refusal(kBadRequest, "the team must hold the caller and at most pvpType players");
    for (const std::string& uid : *members)
        if (!players.PlayerOf(call.world, uid)) return Refusal(kUnknownAccount, "unknown teammate");
    BattleWorld& battles = call.world.Part<BattleWorld>();
    // The counter only grows, so a cancelled team's number is not given out again and its entry in
    // `over` cannot hit a later team. The first team is "pvpteam-1".
    const std::string teamUID = "pvpteam-" + std::to_string(++battles.teamsMade);
    battles.teams[teamUID] = BattleWorld::Team{*pvpType, *members, "", {}, {}};
    // Appending keeps `waiting` in sign-up order, which the pairing relies on to find the earliest
    // opponent and to choose team 0.
    battles.waiting.push_back(teamUID);
    Json reply = Ok();
    reply["pvpTeamUID"] = teamUID;
    return Reply::Record(reply);
}

// The team, when the caller is one of its players.
BattleWorld::Team* CallersTeam(const GameServer::Call& call, BattleWorld& battles) {
    // A missing pvpTeamUID reads as "" and finds nothing, because every key starts with
    // "pvpteam-".
    auto team = battles.teams.find(TextOf(call.param, "pvpTeamUID"));
    if (team == battles.teams.end()) return nullptr;
    const auto& members = team->second.members;
    // Someone else's team gives null just like an unknown one, so the caller learns no difference.
    // The pointer leads into the map and holds until that team is erased.
    return std::find(members.begin(), members.end(), CallersUID(call)) == members.end() ? nullptr
                                                                                          : &team->second;
}

Reply CancelSignUpPvP(const GameServer::Call& call) {
    BattleWorld& battles = call.world.Part<BattleWorld>();
    BattleWorld::Team* team = CallersTeam(call, battles);
    if (!team) return Refusal(kNoSuchTeam, "no such team of yours");
    if (!team->roomID.empty()) return Refusal(kAlreadyDone, "the team is already matched");
    const std::string teamUID = TextOf(call.param, "pvpTeamUID");
    // The team must leave `waiting` together with `teams`, because the polls look up each waiting
    // UID with at(), which throws when the team is gone. `team` dangles after the second erase.
    std::erase(battles.waiting, teamUID);
    battles.teams.erase(teamUID);
    battles.over.insert(teamUID);
    return Reply::Record(Ok());
}

// Pairing happens only inside a poll: the first of two fitting teams to ask makes the match for
// both, and the other finds its roomID filled in on its next poll.
Reply GetSignUpResultPvP(const GameServer::Call& call) {
    auto counter = Integer(call.param, "counter");
    if (!counter || *counter < 1) return Refusal(kBadRequest, "counter counts from 1");
    BattleWorld& battles = call.world.Part<BattleWorld>();
    // Must come before the team lookup: a cancelled team is no longer in `teams` and would
    // otherwise be answered with kNoSuchTeam.
    if (battles.over.contains(TextOf(call.param, "pvpTeamUID"))) return Refusal(kSignUpOver, "the sign-up is over");
    BattleWorld::Team* team = CallersTeam(call, battles);
    if (!team) return Refusal(kNoSuchTeam, "no such team of yours");
    const std::string teamUID = TextOf(call.param, "pvpTeamUID");
    // Looks first for any fitting opponent and matches the team alone only when there is none, so
    // two real teams still meet while the setting is on. A lone match fills in roomID, which skips
    // the pairing below.
    if (team->roomID.empty() && battles.pairLoneTeams) {
        bool another = false;
        for (const std::string& otherUID : battles.waiting) {
            const BattleWorld::Team& other = battles.teams.at(otherUID);
            another = another || (otherUID != teamUID && other.pvpType == team->pvpType &&
                                  other.members.size() == team->members.size());
        }
        if (!another) {
            team->roomID = "pvproom-" + std::to_string(++battles.matchesMade);
            team->team0UID = team->members;
            team->team1UID.clear();
            battles.matchRooms[team->roomID].players.insert(team->members.begin(), team->members.end());
            std::erase(battles.waiting, teamUID);
        }
    }
    if (team->roomID.empty()) {
        for (const std::string& otherUID : battles.waiting) {
            BattleWorld::Team& other = battles.teams.at(otherUID);
            // Both type and actual size must agree: a type 3 team of two players meets only
            // another type 3 team of two.
            if (otherUID == teamUID || other.pvpType != team->pvpType ||
                other.members.size() != team->members.size())
                continue;
            // The earlier sign-up is team 0.
            const bool mineFirst = std::find(battles.waiting.begin(), battles.waiting.end(), teamUID) <
                                   std::find(battles.waiting.begin(), battles.waiting.end(), otherUID);
            const std::string roomID = "pvproom-" + std::to_string(++battles.matchesMade);
            BattleWorld::MatchRoom& match = battles.matchRooms[roomID];
            // Both teams get the same room and the same sides, whichever of them polled. With
            // "pvpteam-1" and "pvpteam-2" waiting and the second polling, mineFirst is false and
            // team 0 is the members of "pvpteam-1".
            for (BattleWorld::Team* t : {team, &other}) {
                t->roomID = roomID;
                t->team0UID = mineFirst ? team->members : other.members;
                t->team1UID = mineFirst ? other.members : team->members;
                match.players.insert(t->members.begin(), t->members.end());
            }
            std::erase(battles.waiting, otherUID);
            std::erase(battles.waiting, teamUID);
            // The loop has to end here, since the erasures changed the vector it walks and left
            // its iterators and otherUID invalid.
            break;
        }
    }
    Json reply = Ok();
    reply["roomID"] = team->roomID;
    // Carried out but not paired yet: a code of its own, so that only a pairing answers 0.
    if (team->roomID.empty()) reply["errorCode"] = kStillWaiting;
    // The sides are sent only with a room. For a team matched alone, team1UID is an empty list.
    if (!team->roomID.empty()) {
        reply["team0UID"] = team->team0UID;
        reply["team1UID"] = team->team1UID;
    }
    return Reply::Record(reply);
}

// Result 0 counts as a win, -1 as a defeat and -2 as an AFK. Each player reports for themselves,
// and the reports of one match are not compared with each other.
Reply ExitPvP(const GameServer::Call& call) {
    auto result = Integer(call.param, "result");
    if (!result || (*result != 0 && *result != -1 && *result != -2))
        return Refusal(kBadRequest, "result is 0, -1 or -2");
    const std::string caller = CallersUID(call);
    BattleWorld& battles = call.world.Part<BattleWorld>();
    battles.exitPvPReports.push_back({caller, TextOf(call.param, "roomID"), *result});
    APIData::UserDataResponse* player = call.world.Part<PlayerWorld>().PlayerOf(call.world, caller);
    if (!player) return Refusal(kUnknownAccount, "unknown account");
    auto match = battles.matchRooms.find(TextOf(call.param, "roomID"));
    if (match == battles.matchRooms.end() || !match->second.players.contains(caller))
        return Refusal(kNotInRoom, "not in that match");
    // insert gives false when the UID is already there, so one step both tests and marks the
    // report. It follows the other checks, so a refused call does not use up the player's one
    // report.
    if (!match->second.reported.insert(caller).second) return Refusal(kAlreadyDone, "already reported");
    ClientDataRecords::UserData& user = *player->userdata;
    if (*result == 0) {
        ++user.pvpWinCount;
        user.rankPoint += kRankPointsPerMatch;
    } else if (*result == -1) {
        ++user.pvpLoseCount;
        // A player with 5 points would drop to -5 and is held at 0.
        user.rankPoint = std::max(user.rankPoint - kRankPointsPerMatch, 0);
    } else {
        // An AFK result is only counted; the rank points stay as they are.
        ++user.pvpAFKCount;
    }
    Json reply = Ok();
    reply["userdata"] = platform::ToJson(user);
    reply["updateList"] = Json::array({Collection::USER_DATA});
    return Reply::Record(reply);
}

}  // namespace

// The handlers above are local to this source, so this registration is how they become reachable,
// each under its call name.
void RegisterBattleFunctions(GameServer& server) {
    server.Register("EnterBattle", EnterBattle);
    server.Register("ExitBattle", ExitBattle);
    server.Register("ReviveInBattle", ReviveInBattle);
    server.Register("SignUpPvP", SignUpPvP);
    server.Register("CancelSignUpPvP", CancelSignUpPvP);
    server.Register("GetSignUpResultPvP", GetSignUpResultPvP);
    server.Register("ExitPvP", ExitPvP);
}
