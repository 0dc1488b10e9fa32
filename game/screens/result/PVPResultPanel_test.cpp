#include "game/screens/result/PVPResultPanel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/data/player/ClientData.h"
#include "game/testing/ScreenBench.h"

namespace {

using Lines = std::vector<std::string>;

// The ranked result window over the room. The fixture's rank curve has levels of 10, 20, 30 and 40
// points starting at 0, 10, 30 and 60; its titles are 青銅, 白銀, 黃金 and 白金 for levels 1 to 4.
class RankResultTest : public ::testing::Test {
protected:
    RankResultTest() {
        bench.SignIn(0, "Tester");
        EXPECT_TRUE(bench.EnterRoom(0));
        panel = bench.Place<PVPResultPanel>(0, "PVPResultPanel");
        EXPECT_NE(panel, nullptr);
    }

    // The cache holds `before` rank points and the exit report's reply `after`.
    void Match(int before, int after) {
        bench.On(0, [&] {
            ClientData& data = ClientData::instance();
            data.userdata->rankPoint = before;
            APIData::ExitPVPResult reply;
            reply.userdata = *data.userdata;
            reply.userdata->rankPoint = after;
            data.exitPVPResult = reply;
        });
    }
    void Open() {
        bench.On(0, [&] {
            panel->Open([&](PVPResultPanel&) { pointsAtClose = ClientData::instance().userdata->rankPoint; });
        });
    }
    std::string Shown(const char* part) {
        const platform::UIScreenDump screen = bench.Screen(0);
        const platform::UIDumpEntry* e = screen.Find(bench.PathOf(panel->Object()) + "/Main/" + part);
        if (!e) return "(hidden)";
        return e->kind == platform::UIDumpEntry::Kind::ProgressBar ? e->state : e->text;
    }
    // The window as one line: rank title, points, bar and gain.
    std::string Line() {
        return Shown("Rank") + " " + Shown("Points") + " " + Shown("Bar") + " " + Shown("Add");
    }
    // Every distinct points text shown frame by frame for `seconds`.
    Lines PointsOver(double seconds) {
        Lines seen;
        for (double t = 0; t < seconds; t += 1.0 / 60) {
            bench.Seconds(1.0 / 60);
            const std::string now = Shown("Points");
            if (seen.empty() || seen.back() != now) seen.push_back(now);
        }
        return seen;
    }

    ScreenBench bench;
    PVPResultPanel* panel = nullptr;
    int pointsAtClose = -1;
};

TEST_F(RankResultTest, TheBarRunsLevelByLevelToTheReplysPoints) {
    struct Case {
        const char* name;
        int before, after;
        std::string begin, end;
        // The spans the points pass through, in order.
        Lines spans;
    } cases[] = {
        {"same level", 12, 18, "白銀 2/20 0.10 +6", "白銀 8/20 0.40 +6", {"/20"}},
        {"two levels up", 12, 65, "白銀 2/20 0.10 +53", "白金 5/40 0.12 +53", {"/20", "/30", "/40"}},
        // A loss drops to the final level at once (the bar full) and tweens down within it.
        {"one level down", 35, 12, "黃金 30/30 1.00 -23", "白銀 2/20 0.10 -23", {"/20"}},
    };
    for (const Case& c : cases) {
        Match(c.before, c.after);
        Open();
        // The play starts a moment after the pop-in, until then the window shows what it showed last:
        // the first change shows the starting values.
        const std::string stale = Line();
        for (int frame = 0; frame < 60 && Line() == stale; ++frame) bench.Seconds(1.0 / 60);
        EXPECT_EQ(Line(), c.begin) << c.name;
        Lines spans;
        for (const std::string& shown : PointsOver(3)) {
            const size_t slash = shown.find('/');
            const std::string span = slash == std::string::npos ? "" : shown.substr(slash);
            if (spans.empty() || spans.back() != span) spans.push_back(span);
        }
        EXPECT_EQ(spans, c.spans) << c.name;
        EXPECT_EQ(Line(), c.end) << c.name;
        EXPECT_TRUE(bench.On(0, [&] { return panel->isFinish; })) << c.name;
        bench.On(0, [&] { panel->Close(); });
    }
}

TEST_F(RankResultTest, TheSameLevelTweenTakesItsShareOfASecond) {
    // 0.10 to 0.40 at one bar per second: 0.3 s after the 0.15 s start.
    Match(12, 18);
    Open();
    bench.Seconds(0.15 + 0.15);
    const std::string midway = Shown("Points");
    EXPECT_NE(midway, "2/20");
    EXPECT_NE(midway, "8/20");
    EXPECT_EQ(Shown("Rank"), "白銀");
    bench.Seconds(0.25);
    EXPECT_EQ(Shown("Points"), "8/20");
}

TEST_F(RankResultTest, NextSkipsToTheEndThenClosesAndWritesTheNewPoints) {
    Match(12, 65);
    Open();
    bench.Seconds(0.4);
    ASSERT_TRUE(bench.Tap(0, bench.PathOf(panel->Object()) + "/Main/Next"));
    EXPECT_EQ(Line(), "白金 5/40 0.12 +53");
    // The skipped tweens do not move the bar again.
    bench.Seconds(2);
    EXPECT_EQ(Line(), "白金 5/40 0.12 +53");
    ASSERT_TRUE(bench.Tap(0, bench.PathOf(panel->Object()) + "/Main/Next"));
    EXPECT_EQ(pointsAtClose, 12);
    EXPECT_EQ(bench.On(0, [] { return ClientData::instance().userdata->rankPoint; }), 65);
    EXPECT_FALSE(bench.On(0, [&] { return panel->Object().ActiveSelf(); }));
}

TEST_F(RankResultTest, WithoutAReplyTheBeginIsTheEndAndTheCacheStays) {
    Match(12, 12);
    bench.On(0, [] { ClientData::instance().exitPVPResult.reset(); });
    Open();
    bench.Seconds(0.5);
    EXPECT_EQ(Line(), "白銀 2/20 0.10 0");
    bench.On(0, [&] {
        panel->Next();
        panel->Next();
    });
    EXPECT_EQ(bench.On(0, [] { return ClientData::instance().userdata->rankPoint; }), 12);
}

}  // namespace
