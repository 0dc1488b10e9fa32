/*
 * Runs the window check over a table of labelled cases, then tests validity, date reading and
 * loading from JSON on their own. The moments lie around March 2017, where the weekday of each day
 * is known. A recurring theme is that a "" date opens the window while an absent one shuts it.
 */
#include "game/data/tables/TimePeriod.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/core/JsonRecord.h"
#include "platform/testing/TestEngine.h"

namespace {

using platform::DateTime;
using Days = std::optional<std::vector<int>>;

// Wraps the days in a present optional, so List({}) is an empty list and not the same as nullopt;
// both mean every day.
Days List(std::initializer_list<int> days) {
    return std::vector<int>(days);
}

// 2017-03-04 is a Saturday, 2017-03-05 a Sunday, 2017-03-06 a Monday.
DateTime At(int day, int hour, int minute = 0, int second = 0, int ms = 0) {
    return DateTime::FromParts(2017, 3, day, hour, minute, second, ms);
}

// One window, one moment and the expected answer; `what` is printed when the two disagree.
struct Case {
    const char* what;
    TimePeriod period;
    DateTime now;
    bool open;
};

TEST(TimePeriodTest, WindowRules) {
    // Captures the log, which the cases with unreadable dates write to.
    platform::testing::TestEngine engine;
    const std::string begin = "2017-03-01";
    // The time is spelled out because the end is an exact moment: 23:59:59.000 on the 31st is
    // still inside and one millisecond later is not. A date-only end would already close at
    // midnight as that day starts.
    const std::string end = "2017-03-31 23:59:59";
    // Most cases vary one thing around an all-day March window, so a failing label points at one
    // rule. The first two pair a "" date with hours such as 30 and -4, and the first also lists
    // only Wednesday for a Sunday, to show that "" outranks everything else.
    const Case cases[] = {
        {"empty begin opens whatever the rest says", TimePeriod("", std::nullopt, List({3}), 30, -4),
         At(5, 3), true},
        {"empty end opens even without a begin", TimePeriod(std::nullopt, "", std::nullopt, 99, 99), At(5, 3),
         true},
        {"absent begin", TimePeriod(std::nullopt, end, std::nullopt, 0, 24), At(5, 3), false},
        {"absent end", TimePeriod(begin, std::nullopt, std::nullopt, 0, 24), At(5, 3), false},
        {"begin hour below 0", TimePeriod(begin, end, std::nullopt, -1, 24), At(5, 3), false},
        {"end hour above 24", TimePeriod(begin, end, std::nullopt, 0, 25), At(5, 3), false},
        {"all day, first hour", TimePeriod(begin, end, std::nullopt, 0, 24), At(5, 0), true},
        {"all day, last minute", TimePeriod(begin, end, std::nullopt, 0, 24), At(5, 23, 59, 59, 999), true},
        {"before the first open hour", TimePeriod(begin, end, std::nullopt, 12, 18), At(5, 11, 59, 59),
         false},
        {"at the first open hour", TimePeriod(begin, end, std::nullopt, 12, 18), At(5, 12), true},
        {"in the last open hour", TimePeriod(begin, end, std::nullopt, 12, 18), At(5, 17, 59), true},
        {"at the first closed hour", TimePeriod(begin, end, std::nullopt, 12, 18), At(5, 18), false},
        {"equal hours never open", TimePeriod(begin, end, std::nullopt, 12, 12), At(5, 12), false},
        {"end hour 0 never opens", TimePeriod(begin, end, std::nullopt, 0, 0), At(5, 0), false},
        {"Sunday listed", TimePeriod(begin, end, List({0, 6}), 0, 24), At(5, 10), true},
        {"Saturday listed", TimePeriod(begin, end, List({0, 6}), 0, 24), At(4, 10), true},
        {"Monday not listed", TimePeriod(begin, end, List({0, 6}), 0, 24), At(6, 10), false},
        {"empty weekday list", TimePeriod(begin, end, List({}), 0, 24), At(6, 10), true},
        {"at the begin moment", TimePeriod(begin, end, std::nullopt, 0, 24), At(1, 0), true},
        {"just before the begin", TimePeriod(begin, end, std::nullopt, 0, 24),
         DateTime::FromParts(2017, 2, 28, 23, 59, 59, 999), false},
        {"at the end moment", TimePeriod(begin, end, std::nullopt, 0, 24), At(31, 23, 59, 59), true},
        {"just after the end", TimePeriod(begin, end, std::nullopt, 0, 24), At(31, 23, 59, 59, 1), false},
        {"a date-only end is its midnight", TimePeriod(begin, "2017-03-31", std::nullopt, 0, 24),
         At(31, 0, 0, 0, 1), false},
        {"an end before the begin", TimePeriod("2017-03-10", "2017-03-01", std::nullopt, 0, 24), At(5, 10),
         false},
        {"an unreadable begin", TimePeriod("soon", end, std::nullopt, 0, 24), At(5, 10), false},
        {"an unreadable end", TimePeriod(begin, "2017-02-30", std::nullopt, 0, 24), At(5, 10), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.period.IsInTime(c.now), c.open) << c.what;
}

TEST(TimePeriodTest, ValidityAndMoments) {
    platform::testing::TestEngine engine;
    // No dates and hours 0 to 0, so it is invalid and shut at any moment.
    TimePeriod none;
    EXPECT_FALSE(none.IsValid());
    EXPECT_FALSE(none.GetBeginTime());
    EXPECT_FALSE(none.IsInTime(At(5, 10)));

    // The two texts differ in form: one has a time without seconds, the other no time at all and
    // reads as midnight.
    TimePeriod window("2017-03-01 08:30", "2017-03-02", std::nullopt, 0, 24);
    EXPECT_TRUE(window.IsValid());
    EXPECT_EQ(window.GetBeginTime(), DateTime::FromParts(2017, 3, 1, 8, 30));
    EXPECT_EQ(window.GetEndTime(), DateTime::FromParts(2017, 3, 2));
    // Validity asks only whether the dates are present, so "" passes here although the next line
    // gets no moment from it.
    EXPECT_TRUE(TimePeriod("", "", std::nullopt, 0, 24).IsValid());
    EXPECT_FALSE(TimePeriod("", "", std::nullopt, 0, 24).GetBeginTime());
}

TEST(TimePeriodTest, ReadFromARowAbsentIsNotEmpty) {
    platform::testing::TestEngine engine;
    // The hours cover the day and the end is far off; the missing begin alone keeps this window
    // shut.
    auto absent = platform::FromJsonText<TimePeriod>(R"({"dateEnd": "2030-01-01", "hourEnd": 24})");
    ASSERT_TRUE(absent) << absent.error();
    EXPECT_FALSE(absent->dateBegin);
    EXPECT_FALSE(absent->IsInTime(At(5, 10)));

    // Opens although its end passed in 2000 and its hours stay at the default 0 to 0, because the
    // "" begin is tested first.
    auto always = platform::FromJsonText<TimePeriod>(R"({"dateBegin": "", "dateEnd": "2000-01-01"})");
    ASSERT_TRUE(always);
    EXPECT_TRUE(always->IsInTime(At(5, 10)));

    auto full = platform::FromJsonText<TimePeriod>(
        R"({"dateBegin": "2017-01-01", "dateEnd": "2030-12-31", "weekdays": [0, 6], "hourBegin": 12, "hourEnd": 18})");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->weekdays, (std::vector<int>{0, 6}));
    // The 4th is a listed Saturday and 12 is the first open hour. The next check keeps the hour
    // and moves to Monday the 6th, so only the weekday shuts it.
    EXPECT_TRUE(full->IsInTime(At(4, 12)));
    EXPECT_FALSE(full->IsInTime(At(6, 12)));
}

}  // namespace
