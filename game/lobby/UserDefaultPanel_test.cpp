// The room's top bar against the stand-in game server: what it draws, its once-a-second step and the
// refresh when the countdown runs out.
#include "game/lobby/UserDefaultPanel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/data/player/ClientData.h"
#include "game/data/tables/ConfigIntData.h"
#include "game/data/tables/ExpCurveData.h"
#include "game/lobby/LobbyMode.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/testing/ScreenBench.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/DragSlider.h"

namespace {

// Signs in a player with 12.5 action points and 175 experience and enters the room, which opens
// the bar. The outcome of entering is kept in a field for the tests to assert, since a fatal
// assertion cannot be used in a constructor.
class TopBarTest : public ::testing::Test {
protected:
    TopBarTest() {
        uid = bench.SignIn(0, "Tester");
        // The account is set before the room is entered, because the bar takes its first countdown
        // from the record loaded on the way in.
        EXPECT_TRUE(bench.stand.SetAccount(uid, 12.5, 175));
        entered = bench.EnterRoom(0);
    }
    UserDefaultPanel* Bar() {
        return bench.On(0, [] { return LobbyMode::instance()->userDefaultPanel.Get(); });
    }
    // Takes a pointer to the label member, so one helper reads whichever text a test names.
    std::string Text(platform::Handle<platform::TextLabel> UserDefaultPanel::*label) {
        return bench.On(0, [&] { return (Bar()->*label)->Text(); });
    }
    // Counts calls since the server started, so tests compare it with a number taken earlier.
    int Refreshes() { return bench.server.CallCount("GetUserData"); }
    // Gives "title: message" for an open box and an empty text for a closed one, which lets a test
    // wait until it is no longer empty.
    std::string Box() {
        return bench.On(0, [] {
            MsgBoxPanel* box = LobbyMode::instance()->msgBoxPanel.Get();
            return box->Object().ActiveInHierarchy() ? box->Title->Text() + ": " + box->Message->Text() : "";
        });
    }

    ScreenBench bench;
    std::string uid;
    bool entered = false;
};

TEST_F(TopBarTest, OpensWithThePlayerTheSettingsAndTheCountdownFromTheRecord) {
    ASSERT_TRUE(entered);
    UserDefaultPanel* bar = Bar();
    ASSERT_NE(bar, nullptr);
    bench.On(0, [&] {
        EXPECT_TRUE(bar->Object().ActiveInHierarchy());
        EXPECT_EQ(bar->recoverAPInterval, 300) << "the fixture's \"updateAPInterval\"";
        // Half a point missing at 300 seconds a point.
        EXPECT_DOUBLE_EQ(bar->nextRecoverAPTime, 150);
    });
    EXPECT_EQ(Text(&UserDefaultPanel::userName), "Tester");
    EXPECT_EQ(Text(&UserDefaultPanel::level), "2");
    EXPECT_EQ(Text(&UserDefaultPanel::rank), "青銅") << "rank 1 of no points";
    // Only the part before the countdown is compared, since the seconds depend on how long
    // entering took.
    EXPECT_EQ(Text(&UserDefaultPanel::actionPoint).substr(0, 7), "12/32 (") << "level 2 holds 32";
    bench.On(0, [&] {
        EXPECT_FLOAT_EQ(bar->experience->Value(), 0.5f) << "175 between the totals 100 and 250";
        const ClientData& data = ClientData::instance();
        EXPECT_EQ(bar->gold->Text(), std::to_string(data.currency->gold));
        EXPECT_EQ(bar->gem->Text(), std::to_string(data.currency->gem));

        // Without the two settings: 180 seconds and curve 0. A countdown already under way is kept.
        ASSERT_TRUE(ConfigIntData::GetInstance().SetConfigIntDataInfo(R"([{"key": "rankExpCurve", "content": 2}])"));
        // Both fields get values that Open must treat differently: the curve is overwritten from
        // the settings, while the countdown of 42 is not 0 and so stays.
        bar->playerExpCurve = 1;
        bar->nextRecoverAPTime = 42;
        bar->Close();
        bar->Open();
        EXPECT_EQ(bar->recoverAPInterval, 180);
        EXPECT_EQ(bar->playerExpCurve, 0);
        EXPECT_DOUBLE_EQ(bar->nextRecoverAPTime, 42);
    });
}

TEST_F(TopBarTest, ActionPointsShowTheCountdownRoundedHalfToEvenOnlyBelowTheMaximum) {
    ASSERT_TRUE(entered);
    struct Case {
        double points, next, timer;
        const char* shown;
    };
    bench.On(0, [&] {
        UserDefaultPanel* bar = Bar();
        ClientData::UserData& user = *ClientData::instance().userdata;
        user.experience = 0;  // level 1: at most 30
        // 65.5 seconds round to 66 and 64.5 to 64, both even. 100 less 34.5 on the clock is 65.5
        // again, and 10 less 11 is below zero and shows 0:00. The points 12.9 show as 12.
        for (const Case& c : {Case{12, 125, 0, "12/30 (2:05)"}, Case{12.9, 65.5, 0, "12/30 (1:06)"},
                              Case{12, 64.5, 0, "12/30 (1:04)"}, Case{0, 100, 34.5, "0/30 (1:06)"},
                              Case{29, 600, 0, "29/30 (10:00)"}, Case{30, 125, 0, "30/30"}, Case{31.5, 9, 0, "31/30"},
                              Case{5, 10, 11, "5/30 (0:00)"}}) {
            user.actionPoint = c.points;
            bar->nextRecoverAPTime = c.next;
            bar->apTimer = c.timer;
            bar->UpdateAPUI();
            EXPECT_EQ(bar->actionPoint->Text(), c.shown) << c.points << " " << c.next << " " << c.timer;
        }
    });
}

TEST_F(TopBarTest, TheLevelBarStaysWithinItsLevelAndShowsNothingWithoutASpan) {
    ASSERT_TRUE(entered);
    struct Case {
        int curve, experience;
        const char* level;
        float bar;
    };
    bench.On(0, [&] {
        // Curve 7's second level ends where the first does.
        ASSERT_TRUE(ExpCurveData::GetInstance().SetExpCurveDataInfo(
            R"([{"curve": 0, "content": [{"level": 1, "totalExperience": 100}, {"level": 2, "totalExperience": 250}]},
                {"curve": 7, "content": [{"level": 1, "totalExperience": 100}, {"level": 2, "totalExperience": 100}]}])"));
        UserDefaultPanel* bar = Bar();
        ClientData::UserData& user = *ClientData::instance().userdata;
        // On curve 0, 50 of the first 100 is half, 100 is the very start of level 2, and 220 gives
        // 120 / 150 = 0.8. Curve 7 has no span between its totals at level 2, and curve 9 is not
        // in the table, which shows as level -1.
        for (const Case& c : {Case{0, 50, "1", 0.5f}, Case{0, 100, "2", 0}, Case{0, 220, "2", 0.8f},
                              Case{7, 100, "2", 0}, Case{9, 100, "-1", 0}}) {
            bar->playerExpCurve = c.curve;
            user.experience = c.experience;
            bar->UpdatePlayerInfoUI();
            EXPECT_EQ(bar->level->Text(), c.level) << c.curve << " " << c.experience;
            EXPECT_FLOAT_EQ(bar->experience->Value(), c.bar) << c.curve << " " << c.experience;
            EXPECT_FALSE(std::isnan(bar->experience->Value()));
        }
    });
}

TEST_F(TopBarTest, TheCountdownRunsOnlyWhileShownAndItsEndAsksForTheRecordOnce) {
    ASSERT_TRUE(entered);
    UserDefaultPanel* bar = Bar();
    // Sets a countdown of 3 seconds on a closed bar and lets 5 seconds pass: if the clock ran
    // while hidden, the request would already be out.
    bench.On(0, [&] {
        bar->Close();
        bar->apTimer = 0;
        bar->nextRecoverAPTime = 3;
    });
    const int before = Refreshes();
    bench.Seconds(5);
    bench.On(0, [&] { EXPECT_DOUBLE_EQ(bar->apTimer, 0) << "hidden, the bar's clock stands still"; });
    EXPECT_EQ(Refreshes(), before);

    // The server's count changes while the bar's cache still says 12, so the text shows whether a
    // new record has been fetched.
    ASSERT_TRUE(bench.stand.SetAccount(uid, 20.25, 175));
    // The countdown of 3 is not 0, so opening keeps it and it starts to run from here.
    bench.On(0, [&] { bar->Open(); });
    // Stops short of the 3 seconds, so the bar has redrawn but not yet asked.
    bench.Seconds(2.5);
    bench.On(0, [&] {
        EXPECT_GT(bar->apTimer, 1.5);
        EXPECT_EQ(bar->actionPoint->Text().substr(0, 7), "12/32 (") << "no request before the end";
    });
    EXPECT_EQ(Refreshes(), before);
    ASSERT_TRUE(bench.StepUntil([&] { return Text(&UserDefaultPanel::actionPoint).substr(0, 7) == "20/32 ("; }));
    EXPECT_EQ(Refreshes(), before + 1);
    const std::vector<GameServer::CallRecord> calls = bench.server.Calls();
    EXPECT_EQ(calls.back().function, "GetUserData");
    EXPECT_EQ(calls.back().Param().at("collectionList"), platform::Json::array({"UserData"}));
    // After the request the countdown is a full interval; it is not worked out from the new 20.25
    // points.
    bench.On(0, [&] { EXPECT_DOUBLE_EQ(bar->nextRecoverAPTime, 300); });

    // A refused refresh is not sent again: its failure box comes after the one request.
    ASSERT_TRUE(bench.stand.FailCalls("GetUserData"));
    bench.On(0, [&] {
        // A countdown of 1 second brings the next request quickly, this time against a server that
        // refuses it.
        bar->apTimer = 0;
        bar->nextRecoverAPTime = 1;
    });
    ASSERT_TRUE(bench.StepUntil([&] { return !Box().empty(); }));
    // One request for each of the two countdowns that ended, and none on top for the refusal.
    EXPECT_EQ(Refreshes(), before + 2);
    EXPECT_EQ(Text(&UserDefaultPanel::actionPoint).substr(0, 7), "20/32 (") << "the old values stay";
}

TEST_F(TopBarTest, TheGemShopButtonSaysTheShopIsNotOpen) {
    ASSERT_TRUE(entered);
    // The button is looked up by name and tapped by its path, so the test covers its click binding
    // as well as the method behind it.
    const std::string button = bench.On(0, [&] {
        platform::Transform* found = Bar()->GetTransform().Find("GemShopButton");
        return found ? bench.PathOf(found->Object()) : std::string();
    });
    ASSERT_NE(bench.Tap(0, button), nullptr) << button;
    EXPECT_EQ(Box(), "系統: 此功能尚未開放");
    bench.On(0, [] {
        MsgBoxPanel& box = *LobbyMode::instance()->msgBoxPanel;
        // The notice can only be dismissed; there is nothing to agree to.
        EXPECT_TRUE(box.CancelButton->ActiveSelf());
        EXPECT_FALSE(box.YesButton->ActiveSelf());
    });
}

}  // namespace
