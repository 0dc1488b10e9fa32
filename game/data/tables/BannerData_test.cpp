/*
 * Checks that the rows of both banner tables open and close by the server time. The fixture fixes
 * that time at Saturday 4 March 2017, 20:00, and the tests load rows as JSON, look them up by id
 * and ask IsInTime. One test sets the device clock to another day to show that it has no say, and
 * the last covers the plain members and rows without a window.
 */
#include "game/data/tables/BannerData.h"

#include <gtest/gtest.h>

#include <string>

#include "game/data/player/ClientData.h"
#include "game/data/tables/LoadingBannerData.h"
#include "platform/testing/TestEngine.h"

namespace {

using platform::DateTime;

// The engine member is built before the constructor body runs, so ClientData and the clock reading
// find an engine in place.
class BannerWindowTest : public ::testing::Test {
protected:
    BannerWindowTest() {
        // A known server time whose base is fresh, so that reading it asks nobody.
        ClientData& data = ClientData::instance();
        data._serverTime = DateTime::FromParts(2017, 3, 4, 20, 0, 0);  // a Saturday evening
        data.lastSyncTimeSinceStartup = static_cast<float>(engine->GetTime().RealtimeSinceStartup());
    }

    platform::testing::TestEngine engine;
};

struct WindowCase {
    const char* name;
    // The row's "time" member as JSON, or "" for a row without one.
    const char* time;
    bool shown;
};

// Each row is judged at Saturday 20:00. Hours 18 to 24 on weekday 6 contain it, while hours 0 to
// 20 do not, since the end hour is exclusive. An open begin or end date shows the banner even when
// hours or weekdays would rule it out, but dates left out altogether do not count as open.
const WindowCase kWindows[] = {
    {"open dates whatever the hours say",
     R"({"dateBegin": "", "dateEnd": "2000-01-01", "hourBegin": 3, "hourEnd": 4})", true},
    {"open end date", R"({"dateBegin": "2030-01-01", "dateEnd": "", "weekdays": [1]})", true},
    {"inside dates, hours and weekday",
     R"({"dateBegin": "2017-03-01", "dateEnd": "2017-03-31", "weekdays": [6], "hourBegin": 18, "hourEnd": 24})",
     true},
    {"after the hours",
     R"({"dateBegin": "2017-03-01", "dateEnd": "2017-03-31", "hourBegin": 0, "hourEnd": 20})", false},
    {"another weekday",
     R"({"dateBegin": "2017-03-01", "dateEnd": "2017-03-31", "weekdays": [0, 1], "hourEnd": 24})", false},
    {"dates over", R"({"dateBegin": "2017-01-01", "dateEnd": "2017-01-02", "hourEnd": 24})", false},
    {"absent dates", R"({"hourBegin": 0, "hourEnd": 24})", false},
    {"no window at all", "", false},
};

std::string Row(const WindowCase& c) {
    std::string row = R"({"id": 5, "bannerURL": "http://host/b.png", "URL": "http://host/page")";
    // Leaving the member out, not writing an empty one, is what keeps the row's time unset.
    if (*c.time) row += std::string(R"(, "time": )") + c.time;
    return "[" + row + "}]";
}

TEST_F(BannerWindowTest, BothBannerTablesAskTheirWindowWithTheServerTime) {
    for (const WindowCase& c : kWindows) {
        ASSERT_TRUE(BannerData::GetInstance().SetBannerDataInfo(Row(c))) << c.name;
        ASSERT_TRUE(LoadingBannerData::GetInstance().SetLoadingBannerDataInfo(Row(c))) << c.name;
        EXPECT_EQ(BannerData::GetInstance().GetBannerDataInfo(5)->IsInTime(), c.shown) << c.name;
        EXPECT_EQ(LoadingBannerData::GetInstance().GetLoadingBannerDataInfo(5)->IsInTime(), c.shown)
            << c.name;
    }
}

TEST_F(BannerWindowTest, TheServerTimeDecidesNotTheDevice) {
    struct DeviceClock {
        DeviceClock() {
            DateTime::SetClock([] { return DateTime::FromParts(2017, 1, 1, 12, 0, 0); });
        }
        // The destructor runs even when an ASSERT leaves the test early, so the fixed device time
        // does not leak into later tests.
        ~DeviceClock() { DateTime::SetClock({}); }
    } deviceClock;
    ASSERT_TRUE(LoadingBannerData::GetInstance().SetLoadingBannerDataInfo(
        R"([{"id": 1, "time": {"dateBegin": "2017-03-04", "dateEnd": "2017-03-05", "hourEnd": 24}}])"));
    // The device says 1 January, outside 4 to 5 March, so a true answer must come from the server
    // time.
    EXPECT_TRUE(LoadingBannerData::GetInstance().GetLoadingBannerDataInfo(1)->IsInTime());
}

TEST_F(BannerWindowTest, RowsReadEveryMemberAndTheConstructorLeavesNoWindow) {
    ASSERT_TRUE(BannerData::GetInstance().SetBannerDataInfo(
        R"([{"id": 2, "bannerURL": "http://host/2.png", "URL": "http://host/news/2"}])"));
    const BannerData::BannerDataInfo* row = BannerData::GetInstance().GetBannerDataInfo(2);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->bannerURL, "http://host/2.png");
    EXPECT_EQ(row->URL, "http://host/news/2");
    EXPECT_FALSE(row->time);

    const LoadingBannerData::LoadingBannerDataInfo made(3, "http://host/3.png", "");
    EXPECT_EQ(made.id, 3);
    EXPECT_FALSE(made.time);
    EXPECT_FALSE(made.IsInTime());
}

}  // namespace
