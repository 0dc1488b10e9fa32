/*
 * Checks that reply records of the battle, lobby and quest functions read and write the server's
 * JSON. One test sends complete texts through `RoundTrip`, which parses, writes back and compares;
 * the other reads partial replies and checks which defaults remain.
 */
#include "game/server/api/BattleRecords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/server/api/LobbyRecords.h"
#include "game/server/api/QuestRecords.h"
#include "platform/core/JsonRecord.h"

namespace {

// Reads a reply as the server sends it and writes it back unchanged.
template <typename Record>
Record RoundTrip(const std::string& text) {
    auto read = platform::FromJsonText<Record>(text);
    EXPECT_TRUE(read) << read.error();
    // A failed EXPECT does not end the function, so this return keeps the lines below from reading
    // a value that is not there.
    if (!read) return Record{};
    // Must come before the move below, which empties the record.
    EXPECT_EQ(platform::ToJsonText(*read), text);
    return std::move(read).value();
}

TEST(BattleRecordsTest, RepliesKeepTheirKeysAndOrder) {
    // Rewards are held in a `std::map`, which writes its keys sorted; the text must list "U1"
    // before "U2" to come back equal.
    auto enter = RoundTrip<APIData::EnterBattleResult>(
        R"({"errorCode":0,"result":"","playerRewards":{"U1":{"loots":[{"uuid":"","id":100001,"amount":2}],)"
        R"("experience":50,"gold":100},"U2":{"loots":[],"experience":0,"gold":0}}})");
    ASSERT_TRUE(enter.playerRewards);
    EXPECT_EQ(enter.playerRewards->at("U1").loots->at(0).amount, 2);

    auto exit = RoundTrip<APIData::ExitBattleResult>(
        R"({"errorCode":0,"result":"","finalRewards":{"loots":[{"uuid":"w9","id":210001,"amount":1}],)"
        R"("experience":50,"gold":100},"updateList":["UserData","Weapon"]})");
    EXPECT_EQ(*exit.updateList, (std::vector<std::string>{"UserData", "Weapon"}));

    auto signUp = RoundTrip<APIData::SignUpPvPResponse>(R"({"errorCode":0,"result":"","pvpTeamUID":"T-1"})");
    EXPECT_EQ(signUp.pvpTeamUID, "T-1");

    auto match = RoundTrip<APIData::GetSignUpResultPvPResponse>(
        R"({"errorCode":0,"result":"","roomID":"R-5","team0UID":["U1","U2"],"team1UID":["U3"]})");
    EXPECT_EQ(match.team1UID->size(), 1u);

    auto exitPvP = RoundTrip<APIData::ExitPVPResult>(
        R"({"errorCode":0,"result":"","userdata":{"UID":"U1","name":"Ann","publicID":"P-1","experience":0,)"
        R"("rankPoint":40,"pvpWinCount":3,"pvpLoseCount":0,"pvpAFKCount":0,"actionPoint":0.0},"updateList":[]})");
    // A misread `rankPoint` would show here even if the text survived the round trip.
    EXPECT_EQ(exitPvP.userdata->rankPoint, 40);

    auto npcs = RoundTrip<APIData::GetLobbyNPCResponse>(R"({"errorCode":0,"result":"","npcList":[3,1]})");
    EXPECT_EQ(*npcs.npcList, (std::vector<int>{3, 1}));

    // `StageOpenInfo` is not a `Response`, so its text has no "errorCode" or "result".
    auto open = RoundTrip<APIData::StageOpenInfo>(R"({"openGroupID":[1],"completeQuestID":[]})");
    EXPECT_TRUE(open.completeQuestID->empty());
}

TEST(BattleRecordsTest, RepliesLackingKeysLeaveMembersEmpty) {
    // The loot entry is an empty object, so its id and amount come from the defaults of `Stuff`:
    // -1 and 1.
    auto enter =
        platform::FromJsonText<APIData::EnterBattleResult>(R"({"playerRewards":{"U1":{"loots":[{}]}}})");
    ASSERT_TRUE(enter) << enter.error();
    const ClientDataRecords::Stuff& loot = enter->playerRewards->at("U1").loots->at(0);
    EXPECT_EQ(loot.id, -1);
    EXPECT_EQ(loot.amount, 1);

    auto exit = platform::FromJsonText<APIData::ExitBattleResult>(R"({"errorCode":-1,"result":"no room"})");
    ASSERT_TRUE(exit) << exit.error();
    EXPECT_EQ(exit->errorCode, -1);
    EXPECT_EQ(exit->result, "no room");
    // An error reply carries no rewards, and both optionals stay empty rather than holding empty
    // records.
    EXPECT_FALSE(exit->finalRewards || exit->updateList);

    auto match = platform::FromJsonText<APIData::GetSignUpResultPvPResponse>("{}");
    ASSERT_TRUE(match) << match.error();
    // A missing "roomID" reads the same as an empty one, which means no match yet.
    EXPECT_EQ(match->roomID, "");
    EXPECT_FALSE(match->team0UID || match->team1UID);

    // Two layers: the outer result says the text was readable, the inner one that it held no
    // record.
    auto npcs = platform::FromJsonTextOrNull<APIData::GetLobbyNPCResponse>("null");
    ASSERT_TRUE(npcs);
    EXPECT_FALSE(*npcs);
}

}  // namespace
