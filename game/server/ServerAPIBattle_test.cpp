/*
 * Drives the battle calls of ServerAPI, both stage battles and player matches, against the test
 * server held in bed. The tests compare the exact JSON sent, judge the verdict and record that
 * come back, and look at the state left on the server or in the client's data(). After a change a
 * test passes the record's updateList to Refresh before it reads data() again. The sign-up works
 * differently: its callback carries no record, its answer is kept in data().signUpPVPRes, and its
 * failures appear in the scene's message box, so a test that expects a refused sign-up must call
 * OpenBattle first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/arena/ArenaMain.h"
#include "game/server/api/BattleRecords.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/services/ui/UITemplates.h"
#include "game/testing/OperationTest.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/ui/TextLabel.h"
#include "tools/game_server/BattleFunctions.h"

namespace {

using platform::Json;

class BattleOperationsTest : public OperationTest {
protected:
    // A battle scene's controller with its message box, which the sign-up reports to.
    MsgBoxPanel& OpenBattle() {
        platform::SceneObject* object = platform::CreateObject("ArenaMain");
        auto* arena = object->AddComponent<ArenaMain>();
        auto boxTemplate = platform::Resources::Current().LoadTemplate(UITemplates::kMsgBox);
        // The arena gets a clone of the template, and its msgBoxPanel must be set before a sign-up
        // can fail, because that is where the notice is shown.
        arena->msgBoxPanel = platform::Scenes()
                                 .CloneObject(*boxTemplate)
                                 ->GetComponent<MsgBoxPanel>()
                                 ->HandleOf<MsgBoxPanel>();
        return *arena->msgBoxPanel;
    }
    static bool Open(MsgBoxPanel& box) { return box.Object().ActiveInHierarchy(); }
    // Joins title and message with a bar so that one comparison covers both, as in "錯誤|排隊報名失敗".
    static std::string Text(MsgBoxPanel& box) { return box.Title->Text() + "|" + box.Message->Text(); }

    // Signs up and waits for the answer to be kept.
    bool SignUp(int pvpType, std::vector<std::string> team) {
        bool called = false;
        ServerAPI::SignUpPvP(pvpType, std::move(team), [&] { called = true; });
        // True once the callback has run. A refused or failed sign-up never runs it, so this
        // helper suits only sign-ups that are expected to succeed.
        return bed.StepUntil([&] { return called; });
    }
};

TEST_F(BattleOperationsTest, EachOperationPutsItsKeysOnTheWireInOrder) {
    // The fragment is spliced in at the front or the back of each expected text, because the
    // comparison is on exact text and the place of the UID depends on who adds it.
    const std::string uid = R"("UID":")" + myUID + R"(")";
    const WireCase cases[] = {
        // The stage operations name no UID of their own: the transport adds it last.
        {"EnterBattle", Delivered([](auto cb) { ServerAPI::EnterBattle("room-1", {"u-2"}, 8000001, 1, cb); }),
         R"({"roomID":"room-1","teammateUID":["u-2"],"areaID":8000001,"stageID":1,)" + uid + "}"},
        {"ExitBattle", Delivered([](auto cb) { ServerAPI::ExitBattle("room-1", {}, "", cb); }),
         R"({"roomID":"room-1","starCondition":[],"battleLog":"",)" + uid + "}"},
        {"ReviveInBattle", Delivered([](auto cb) { ServerAPI::ReviveInBattle("room-1", cb); }),
         R"({"roomID":"room-1",)" + uid + "}"},
        {"SignUpPvP",
         [](auto done) {
             ServerAPI::SignUpPvP(2, {"a", "b"}, done);
         },
         R"({"pvpType":2,"teammateUID":["a","b"],)" + uid + "}"},
        {"CancelSignUpPvP", Delivered([](auto cb) { ServerAPI::CancelSignUpPvP("t-1", cb); }),
         R"({"pvpTeamUID":"t-1",)" + uid + "}"},
        {"GetSignUpResultPvP", Delivered([](auto cb) { ServerAPI::GetSignUpResultPvP("t-1", 3, cb); }),
         R"({"pvpTeamUID":"t-1","counter":3,)" + uid + "}"},
        // The match report names the player first.
        {"ExitPvP", Delivered([](auto cb) { ServerAPI::ExitPvP("pvp-1", -2, cb); }),
         "{" + uid + R"(,"roomID":"pvp-1","result":-2})"},
    };
    // The sign-up case sends a team of "a" and "b" without the caller, which the server refuses,
    // so there has to be a box to take the notice.
    OpenBattle();
    for (const WireCase& c : cases) {
        SCOPED_TRACE(c.function);
        // Clears the count, so that the wait below for exactly one call speaks of this case alone.
        bed.server.ClearCalls();
        // A refused sign-up never calls back: wait for the call itself then.
        bool done = false;
        c.start([&] { done = true; });
        ASSERT_TRUE(bed.StepUntil([&] { return done || bed.engine->Http().Outstanding() == 0; }));
        // Having no request outstanding does not by itself show that the call arrived, so this
        // wait insists that the server has counted it.
        ASSERT_TRUE(bed.StepUntil([&] { return bed.server.CallCount(c.function) == 1; }));
        EXPECT_EQ(SentWithoutToken(c.function), c.sent);
    }
}

TEST_F(BattleOperationsTest, AStageBattleCostsActionPointsAndItsEndGrantsTheRewardsOnceAndRecordsTheStars) {
    const std::string mate = NewAccount("Mate", 0, 1000001);
    // Read before entering, so the cost is checked as a difference of 5 and not against a fixed
    // balance.
    const double points = data().userdata->actionPoint;
    auto entered = RunAndJudge<APIData::EnterBattleResult>([&](auto cb) {
        ServerAPI::EnterBattle("room-1", {mate, "nobody"}, 8000001, 1, cb);
    });
    ASSERT_EQ(entered.verdict, Verdict::Success);
    // The unknown "nobody" is passed over without refusing the entry: of the caller, mate and
    // "nobody", only the first two get an entry.
    ASSERT_EQ(entered.record->playerRewards->size(), 2u);
    EXPECT_EQ(entered.record->playerRewards->at(myUID).gold, 200);
    EXPECT_EQ(entered.record->playerRewards->at(mate).experience, 100);

    // Star 2 is not one of the stage's stars. The refusal must leave the battle open, or the
    // proper exit that follows would be refused too.
    auto wrongStar = RunAndJudge<APIData::ExitBattleResult>(
        [&](auto cb) { ServerAPI::ExitBattle("room-1", {2}, "", cb); });
    EXPECT_EQ(wrongStar.verdict, Verdict::Refused) << "stage 1 has stars 6, 1 and 4";

    auto exited = RunAndJudge<APIData::ExitBattleResult>([&](auto cb) {
        ServerAPI::ExitBattle("room-1", {6, 1}, "log", cb);
    });
    ASSERT_EQ(exited.verdict, Verdict::Success);
    EXPECT_EQ(exited.record->finalRewards->gold, 200);
    // The cached gold and experience are compared only after this reload; the 200 gold promised on
    // entry then makes 5000 + 200.
    ASSERT_TRUE(Refresh(*exited.record->updateList));
    EXPECT_EQ(data().currency->gold, 5000 + 200);
    EXPECT_EQ(data().userdata->experience, 100);
    EXPECT_EQ(data().userdata->actionPoint, points - 5);
    // The star list is empty this time, so the refusal cannot come from a wrong star, only from
    // the exit already made.
    EXPECT_EQ(RunAndJudge<APIData::ExitBattleResult>([&](auto cb) {
                  ServerAPI::ExitBattle("room-1", {}, "", cb);
              }).verdict,
              Verdict::Refused)
        << "the rewards are granted once";
    EXPECT_EQ(
        RunAndJudge<APIData::Response>([&](auto cb) { ServerAPI::ReviveInBattle("room-1", cb); }).verdict,
        Verdict::Refused)
        << "the battle is over for this player";
    EXPECT_EQ(RunAndJudge<APIData::EnterBattleResult>([&](auto cb) {
                  ServerAPI::EnterBattle("room-2", {}, 8000001, 99, cb);
              }).verdict,
              Verdict::Refused);
}

TEST_F(BattleOperationsTest, ARevivePaysGems) {
    // A revive needs a battle under way, so the room has to be entered first.
    ASSERT_TRUE(Run([&](auto cb) { ServerAPI::EnterBattle("room-1", {}, 8000001, 1, cb); }));
    auto revived = RunAndJudge<APIData::Response>([&](auto cb) { ServerAPI::ReviveInBattle("room-1", cb); });
    ASSERT_EQ(revived.verdict, Verdict::Success);
    // Free gems go first.
    EXPECT_EQ(Server([](auto& player) { return player.currency->freeGem; }), 50 - kReviveGemCost);
    // The player has not left room-1, so this refusal turns on the room named and not on the lack
    // of a battle.
    EXPECT_EQ(
        RunAndJudge<APIData::Response>([&](auto cb) { ServerAPI::ReviveInBattle("elsewhere", cb); }).verdict,
        Verdict::Refused);
}

TEST_F(BattleOperationsTest, TwoTeamsSignedUpAreMatchedAndEachPlayerReportsTheMatchOnce) {
    MsgBoxPanel& box = OpenBattle();
    ASSERT_TRUE(SignUp(1, {myUID}));
    // Copied out of the kept answer, because every later call about this team needs its ID.
    const std::string mine = data().signUpPVPRes->pvpTeamUID;
    auto waiting = RunAndJudge<APIData::GetSignUpResultPvPResponse>(
        [&](auto cb) { ServerAPI::GetSignUpResultPvP(mine, 1, cb); });
    ASSERT_EQ(waiting.verdict, Verdict::Success);
    // Waiting is a successful answer with an empty roomID and no teams, so a caller must look at
    // the room and not at the verdict to learn whether a match was found.
    EXPECT_EQ(waiting.record->roomID, "");
    EXPECT_FALSE(waiting.record->team0UID);

    // Another player's team, signed up on the server's side.
    const std::string rival = NewAccount("Rival", 0, 1000001);
    // The rival is written straight into the server's world without any call. It needs both
    // entries: the team itself, and its name in the list of those waiting.
    bed.In<BattleWorld>([&](BattleWorld& battles) {
        battles.teams["rivals"] = BattleWorld::Team{1, {rival}, "", {}, {}};
        battles.waiting.push_back("rivals");
    });
    auto found = RunAndJudge<APIData::GetSignUpResultPvPResponse>(
        [&](auto cb) { ServerAPI::GetSignUpResultPvP(mine, 2, cb); });
    ASSERT_EQ(found.verdict, Verdict::Success);
    ASSERT_FALSE(found.record->roomID.empty());
    // The caller's team, signed up first, comes out as team 0 and the rival as team 1.
    EXPECT_EQ(*found.record->team0UID, std::vector<std::string>{myUID});
    EXPECT_EQ(*found.record->team1UID, std::vector<std::string>{rival});
    EXPECT_EQ(RunAndJudge<APIData::Response>([&](auto cb) { ServerAPI::CancelSignUpPvP(mine, cb); }).verdict,
              Verdict::Refused)
        << "a matched team cannot cancel";

    // Reporting 0 for this room raises the caller's wins to 1 and adds kRankPointsPerMatch to the
    // rank points.
    auto won = RunAndJudge<APIData::ExitPVPResult>(
        [&](auto cb) { ServerAPI::ExitPvP(found.record->roomID, 0, cb); });
    ASSERT_EQ(won.verdict, Verdict::Success);
    EXPECT_EQ(won.record->userdata->pvpWinCount, 1);
    EXPECT_EQ(won.record->userdata->rankPoint, kRankPointsPerMatch);
    EXPECT_EQ(*won.record->updateList, std::vector<std::string>{"UserData"});
    // The same report sent again must be refused, or the win and the rank points would count
    // twice.
    EXPECT_EQ(RunAndJudge<APIData::ExitPVPResult>([&](auto cb) {
                  ServerAPI::ExitPvP(found.record->roomID, 0, cb);
              }).verdict,
              Verdict::Refused);
    // The refused cancel and the refused second report reached their callbacks; only the sign-up
    // uses the box.
    EXPECT_FALSE(Open(box));
}

TEST_F(BattleOperationsTest, ACancelledSignUpIsGoneAndCallsWithoutACallbackStillSend) {
    ASSERT_TRUE(SignUp(1, {myUID}));
    const std::string team = data().signUpPVPRes->pvpTeamUID;
    // These three calls start back to back without waiting. The later two may be refused, which
    // does not matter here: only their arrival is counted.
    ServerAPI::CancelSignUpPvP(team);
    ServerAPI::GetSignUpResultPvP(team, 1);
    ServerAPI::ExitPvP("no-room", -1);
    ASSERT_TRUE(bed.StepUntil([&] { return bed.server.CallCount("ExitPvP") == 1; }));
    // Seeing ExitPvP arrive does not prove that the other two are finished, so the counts are read
    // only once nothing is outstanding.
    ASSERT_TRUE(bed.StepUntil([&] { return bed.engine->Http().Outstanding() == 0; }));
    EXPECT_EQ(bed.server.CallCount("CancelSignUpPvP"), 1);
    EXPECT_EQ(bed.server.CallCount("GetSignUpResultPvP"), 1);
    EXPECT_FALSE(bed.In<BattleWorld>([&](BattleWorld& battles) { return battles.teams.contains(team); }));
    // The kept answer outlives the cancellation.
    EXPECT_EQ(data().signUpPVPRes->pvpTeamUID, team);
}

TEST_F(BattleOperationsTest, AFailedOrRefusedSignUpShowsItsNoticeOverTheBattleAndKeepsTheLastAnswer) {
    MsgBoxPanel& box = OpenBattle();
    ASSERT_TRUE(SignUp(1, {myUID}));
    const std::string kept = data().signUpPVPRes->pvpTeamUID;
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::vector<std::string> team;
        std::string shown;
    };
    // The first case leaves the server alone and sends a team without the caller, so the server's
    // own text is shown. The others send a valid team but force a bad reply, and all end in the
    // same local message.
    const Case cases[] = {
        {"refused with the server's text",
         [] {},
         {"somebody else"},
         "錯誤|the team must hold the caller and at most pvpType players"},
        {"failed",
         [&] { bed.server.Force("SignUpPvP", GameServer::ForcedReply::HttpStatus(500)); },
         {myUID},
         "錯誤|排隊報名失敗"},
        {"empty",
         [&] { bed.server.Force("SignUpPvP", GameServer::ForcedReply::Content(R"({"output":""})")); },
         {myUID},
         "錯誤|排隊報名失敗"},
        {"no record",
         [&] { bed.server.Force("SignUpPvP", GameServer::ForcedReply::Content(R"({"output":"bnVsbA=="})")); },
         {myUID},
         "錯誤|排隊報名失敗"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        bool called = false;
        ServerAPI::SignUpPvP(1, c.team, [&] { called = true; });
        // Waits for the box and not for the callback, which a failing sign-up never runs.
        ASSERT_TRUE(bed.StepUntil([&] { return Open(box); }));
        EXPECT_EQ(Text(box), c.shown);
        EXPECT_FALSE(called);
        EXPECT_EQ(data().signUpPVPRes->pvpTeamUID, kept);
        // Closes the box, so that the next case's wait cannot be met by this notice still showing.
        box.CancelCallback();
        ASSERT_FALSE(Open(box));
    }
}

}  // namespace
