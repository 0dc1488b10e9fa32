/*
 * Checks the alarm logic against a recorded Java bridge and a clock that the tests set by hand.
 * Each test drives the static Alarm methods and then reads back the bridge calls, the pending
 * alarm, the log or the remembered request. Moving the clock between calls stands in for waiting,
 * so the remaining delay comes out as an exact number.
 */
#include "game/device/Alarm.h"

#include <gtest/gtest.h>

#include "platform/android/AndroidBridge.h"
#include "platform/testing/TestEngine.h"

namespace {

using platform::AndroidBridge;
using platform::DateTime;

class AlarmTest : public ::testing::Test {
protected:
    AlarmTest() { SetNow(0); }
    // The clock is set through a static function and would outlast the fixture, so the test's
    // lambda is taken out again here.
    ~AlarmTest() override { DateTime::SetClock({}); }
    void SetNow(double secondsAfterStart) {
        DateTime::SetClock([secondsAfterStart] {
            return DateTime::FromParts(2026, 5, 1, 12, 0).AddSeconds(secondsAfterStart);
        });
    }
    std::vector<platform::BridgeCall> Calls(const char* method) {
        return platform::Bridge().CallsTo(AndroidBridge::kAlarmReceiverClass, method);
    }

    platform::testing::TestEngine engine;
};

TEST_F(AlarmTest, SchedulesWithTheDelayAndLogsIt) {
    Alarm::StartAlarm("stamina", "體力", "回來吧", 600);
    ASSERT_EQ(Calls("startAlarm").size(), 1u);
    EXPECT_EQ(Calls("startAlarm")[0].Describe(),
              std::string(AndroidBridge::kAlarmReceiverClass) +
                  ".startAlarm(\"stamina\", \"體力\", \"回來吧\", 600, \"\")");
    EXPECT_TRUE(engine.Log().Contains("Start Alarm: stamina 體力 回來吧 600"));
    ASSERT_TRUE(platform::Bridge().PendingAlarm());
    EXPECT_EQ(platform::Bridge().PendingAlarm()->delaySeconds, 600);
}

TEST_F(AlarmTest, UnderTenSecondsCancelsButIsRemembered) {
    Alarm::StartAlarm("a", "b", "c", 600);
    // Nine seconds is just below the limit of 10, so this call cancels the 600 s alarm and still
    // replaces the remembered one.
    Alarm::StartAlarm("soon", "t", "l", 9);
    EXPECT_EQ(Calls("startAlarm").size(), 1u);
    ASSERT_EQ(Calls("cancelAlarm").size(), 1u);
    EXPECT_EQ(Calls("cancelAlarm")[0].args.size(), 4u);
    EXPECT_FALSE(platform::Bridge().PendingAlarm());
    ASSERT_TRUE(Alarm::notify());
    EXPECT_EQ(Alarm::notify()->name, "soon");
    EXPECT_EQ(Alarm::notify()->date, DateTime::FromParts(2026, 5, 1, 12, 0, 9));
}

TEST_F(AlarmTest, SwitchingOnAgainSchedulesWhatIsLeftWhenMoreThanTenSeconds) {
    Alarm::StartAlarm("a", "b", "c", 600);
    // With 30 of the 600 seconds gone, switching off and on must schedule 570.
    SetNow(30);
    Alarm::SetEnable(false);
    EXPECT_FALSE(Alarm::enable());
    EXPECT_EQ(Calls("cancelAlarm").size(), 1u);
    Alarm::SetEnable(true);
    ASSERT_EQ(Calls("startAlarm").size(), 2u);
    EXPECT_EQ(Calls("startAlarm")[1].Describe(), std::string(AndroidBridge::kAlarmReceiverClass) +
                                                     ".startAlarm(\"a\", \"b\", \"c\", 570, \"\")");

    SetNow(595);
    Alarm::SetEnable(false);
    Alarm::SetEnable(true);
    EXPECT_EQ(Calls("startAlarm").size(), 2u);  // 5 s left: nothing
}

TEST_F(AlarmTest, WhileOffNothingIsRememberedOrScheduled) {
    Alarm::SetEnable(false);
    // StartAlarm returns at the enable check, ahead of both the log line and the record, so the
    // later SetEnable(true) finds nothing to schedule.
    Alarm::StartAlarm("a", "b", "c", 600);
    EXPECT_FALSE(Alarm::notify());
    Alarm::SetEnable(true);
    EXPECT_TRUE(Calls("startAlarm").empty());
    EXPECT_FALSE(engine.Log().AnyContains("Start Alarm"));
}

TEST_F(AlarmTest, WithoutThePluginNothingIsCalled) {
    // The class must go before the first alarm call, because a receiver once found is kept in the
    // engine's state.
    platform::Bridge().RemoveClass(AndroidBridge::kAlarmReceiverClass);
    platform::Bridge().ClearCalls();
    Alarm::StartAlarm("a", "b", "c", 600);
    Alarm::SetEnable(false);
    EXPECT_TRUE(platform::Bridge().Calls().empty());
    // The request is recorded before the receiver is looked up, so it is remembered even though no
    // Java call was made.
    EXPECT_TRUE(Alarm::notify());
}

}  // namespace
