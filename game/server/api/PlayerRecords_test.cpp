/*
 * Checks how a player record is read from and written to the server's JSON. A full record must
 * survive the round trip unchanged, a partial one must leave its missing parts empty, and
 * malformed or mistyped text must be refused. The JSON reader and writer work from the member list
 * that each record declares, so these tests also pin the key names and their order.
 */
#include "game/server/api/PlayerRecords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/data/player/ClientData.h"
#include "platform/core/JsonRecord.h"

namespace {

// A whole player as the server sends it, keys in their declared order.
const std::string kFullPlayer =
    R"({"errorCode":0,"result":"","UID":"U1","reEnterLobby":false,"reLogin":false,)"
    R"("avatardata":{"gender":1,"voiceID":"12","faceID":"3","hairID":"4","hairColorID":"5"},)"
    R"("userdata":{"UID":"U1","name":"Ann","publicID":"P-0001","experience":120,"rankPoint":30,)"
    R"("pvpWinCount":1,"pvpLoseCount":2,"pvpAFKCount":0,"notify":{"type":"event","param1":"story_01"},)"
    R"("actionPoint":4.25},"currency":{"gem":10,"freeGem":5,"gold":300},)"
    R"("item":[{"id":100001,"amount":3,"endTime":"2017-03-09 07:05:00"},{"id":100002,"amount":1}],)"
    R"("card":[{"uuid":"c1","id":300001,"experience":130,"limit":2,"isLocked":true}],)"
    R"("armor":[{"uuid":"a1","id":200001,"quality":1,"enhancement":2,"isLocked":false}],)"
    R"("weapon":[{"uuid":"w1","id":210001,"quality":0,"enhancement":7,"isLocked":true}],)"
    R"("skill":[{"skillID":400001,"level":3}],"wearingSuitSet":1,)"
    R"("suitSet":[{"name":"A","card":["c1",""],"armor":["a1"],"weapon":"w1","skill":[400001,0,0,0]},)"
    R"({"name":"B","card":[],"armor":[],"weapon":"","skill":[]}]})";

// The sample mixes present and absent optional parts: the first item has an end time and the
// second has none.
TEST(UserDataResponseTest, ReadsAndWritesTheServerText) {
    auto read = platform::FromJsonText<APIData::UserDataResponse>(kFullPlayer);
    ASSERT_TRUE(read) << read.error();
    const APIData::UserDataResponse& player = *read;

    EXPECT_EQ(player.UID, "U1");
    ASSERT_TRUE(player.avatardata);
    // The server sends the gender as a number, and 1 reads as `BOY`.
    EXPECT_EQ(player.avatardata->gender, ClientData::AvatarGender::BOY);
    EXPECT_EQ(player.avatardata->voiceID, "12");
    // Stops the test here if either part is missing, because the next lines dereference both.
    ASSERT_TRUE(player.userdata && player.userdata->notify);
    EXPECT_EQ(player.userdata->notify->param1, "story_01");
    // 4.25 has an exact binary form, so comparing with plain equality is sound.
    EXPECT_EQ(player.userdata->actionPoint, 4.25);
    EXPECT_EQ(player.currency->gold, 300);
    ASSERT_EQ(player.item->size(), 2u);
    EXPECT_EQ(player.item->at(0).endTime, "2017-03-09 07:05:00");
    // An absent key gives an empty optional, which is left out again on writing; otherwise the
    // final text comparison would fail.
    EXPECT_FALSE(player.item->at(1).endTime);
    EXPECT_EQ(player.card->at(0).GetLimit(), 2);
    EXPECT_TRUE(player.weapon->at(0).isLocked);
    EXPECT_EQ(player.skill->at(0).level, 3);
    EXPECT_EQ(player.wearingSuitSet, 1);
    ASSERT_EQ(player.suitSet->size(), 2u);
    // The empty second slot is kept as "", so positions in a loadout do not shift.
    EXPECT_EQ(*player.suitSet->at(0).card, (std::vector<std::string>{"c1", ""}));
    EXPECT_EQ(*player.suitSet->at(0).skill, (std::vector<int>{400001, 0, 0, 0}));

    // Covers every member at once, including those not checked singly above.
    EXPECT_EQ(platform::ToJsonText(player), kFullPlayer);
}

TEST(UserDataResponseTest, AbsentAndNullPartsStayEmpty) {
    // One part is partly filled, one is an explicit null and the rest are missing; null and
    // missing end up alike.
    auto bare =
        platform::FromJsonText<APIData::UserDataResponse>(R"({"currency":{"gold":9},"userdata":null})");
    ASSERT_TRUE(bare) << bare.error();
    EXPECT_EQ(bare->errorCode, 0);
    EXPECT_EQ(bare->result, "");
    EXPECT_EQ(bare->UID, "");
    EXPECT_FALSE(bare->reEnterLobby || bare->reLogin);
    EXPECT_EQ(bare->currency->gold, 9);
    // A currency object that is present but incomplete fills its other amounts with 0.
    EXPECT_EQ(bare->currency->gem, 0);
    EXPECT_FALSE(bare->avatardata || bare->userdata || bare->item || bare->card || bare->armor ||
                 bare->weapon || bare->skill || bare->suitSet);
    // Plain members are written even at their defaults, while empty optionals are dropped, so the
    // "userdata" null does not come back.
    EXPECT_EQ(platform::ToJsonText(*bare),
              R"({"errorCode":0,"result":"","UID":"","reEnterLobby":false,"reLogin":false,)"
              R"("currency":{"gem":0,"freeGem":0,"gold":9},"wearingSuitSet":0})");

    // Loadouts without an index wear the first one.
    auto loadouts = platform::FromJsonText<APIData::UserDataResponse>(R"({"suitSet":[{"name":"A"}]})");
    ASSERT_TRUE(loadouts) << loadouts.error();
    EXPECT_EQ(loadouts->wearingSuitSet, 0);
    // Inside a loadout too, a missing list stays empty as an optional, whereas the missing weapon
    // becomes "".
    EXPECT_FALSE(loadouts->suitSet->at(0).card);
    EXPECT_EQ(loadouts->suitSet->at(0).weapon, "");
}

TEST(UserDataResponseTest, NullTextIsNoRecordAndBrokenTextFails) {
    // The read succeeds, yet the optional inside it is empty, which keeps "no record" apart from a
    // failure.
    auto none = platform::FromJsonTextOrNull<APIData::UserDataResponse>("null");
    ASSERT_TRUE(none);
    EXPECT_FALSE(*none);

    // Empty, cut-off and non-object texts come first, then wrong types: a quoted number, a
    // fraction for an integer id, a name for the gender. The last value is 2^32, which would
    // become 0 if cut to 32 bits, so it must be refused rather than wrapped.
    for (const char* text : {"", "{", "[]", R"({"errorCode":"-1"})", R"({"card":[{"id":1.5}]})",
                             R"({"avatardata":{"gender":"BOY"}})", R"({"wearingSuitSet":4294967296})"}) {
        // Even the reader that accepts null refuses these, the empty text included.
        EXPECT_FALSE(platform::FromJsonTextOrNull<APIData::UserDataResponse>(text)) << text;
    }
}

}  // namespace
