/*
 * Pins the calendar arithmetic with known dates, then walks centuries day by day to compare
 * neighbouring days with each other. Tables cover the text forms that are read, refused and
 * written, and further tests cover carrying, saturation and Unix offsets. Many cases build their
 * dates with Parse and compare through ToString, so a fault in either can show in several tests at
 * once. Only the last test touches shared state, the clock hook of its thread, and it must clear
 * it before it ends.
 */
#include "platform/core/DateTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using platform::DateTime;

struct Parts {
    int year, month, day, hour, minute, second, millisecond;
};

Parts PartsOf(DateTime t) {
    return {t.Year(), t.Month(), t.Day(), t.Hour(), t.Minute(), t.Second(), t.Millisecond()};
}

// One check for each part, so a failure names the wrong part, and the others are still compared.
void ExpectParts(DateTime t, Parts p) {
    Parts got = PartsOf(t);
    EXPECT_EQ(got.year, p.year);
    EXPECT_EQ(got.month, p.month);
    EXPECT_EQ(got.day, p.day);
    EXPECT_EQ(got.hour, p.hour);
    EXPECT_EQ(got.minute, p.minute);
    EXPECT_EQ(got.second, p.second);
    EXPECT_EQ(got.millisecond, p.millisecond);
}

TEST(DateTime, ParsesAcceptedForms) {
    // The rows with a fraction show both ways of scaling it: ".25" is 250 ms, and ".1239999" is
    // cut to 123 without rounding up.
    const struct {
        const char* text;
        Parts parts;
    } cases[] = {
        {"2017-03-09", {2017, 3, 9, 0, 0, 0, 0}},
        {"2017-03-09 07:05:00", {2017, 3, 9, 7, 5, 0, 0}},
        {"2017/03/09 07:05:00", {2017, 3, 9, 7, 5, 0, 0}},
        {"2017-03-09T07:05:00", {2017, 3, 9, 7, 5, 0, 0}},
        {"2017/3/9 7:05:09", {2017, 3, 9, 7, 5, 9, 0}},
        {"2017-03-09 23:59", {2017, 3, 9, 23, 59, 0, 0}},
        {"2016-02-29 23:59:59.25", {2016, 2, 29, 23, 59, 59, 250}},
        {"2016-02-29 23:59:59.1239999", {2016, 2, 29, 23, 59, 59, 123}},
        {"2000-02-29", {2000, 2, 29, 0, 0, 0, 0}},
        {"0001-01-01 00:00:00", {1, 1, 1, 0, 0, 0, 0}},
        {"9999-12-31 23:59:59", {9999, 12, 31, 23, 59, 59, 0}},
        {"  2017-03-09 07:05:00\r\n", {2017, 3, 9, 7, 5, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto t = DateTime::Parse(c.text);
        // Must hold before *t is read; a failure here also skips the remaining rows.
        ASSERT_TRUE(t.has_value());
        ExpectParts(*t, c.parts);
    }
}

TEST(DateTime, RejectsGarbageAndImpossibleDates) {
    // Many rows are one step away from an accepted form: a one-digit minute, a missing fraction
    // after the dot, an eighth fraction digit, mixed separators. 1900-02-29 fails because a
    // century is a leap year only when 400 divides it.
    for (const char* text : {"",
                             "garbage",
                             "2017",
                             "17-03-09",
                             "2017-02-30",
                             "2015-02-29",
                             "1900-02-29",
                             "2017-13-01",
                             "2017-00-10",
                             "2017-04-31",
                             "2017-03-00",
                             "0000-01-01",
                             "2017-03/09",
                             "2017--03-09",
                             "2017-03-09x",
                             "2017-03-09 x",
                             "2017-03-09 24:00:00",
                             "2017-03-09 07:60:00",
                             "2017-03-09 07:05:60",
                             "2017-03-09 07:5:00",
                             "2017-03-09 07:05:00Z",
                             "2017-03-09 07:05:00+09:00",
                             "2017-03-09 07:05:00.",
                             "2017-03-09 07",
                             "2017-03-09T",
                             "20170-03-09",
                             "2017-03-09 07:05:00.12345678",
                             "2017-003-09"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(DateTime::Parse(text).has_value());
    }
}

TEST(DateTime, DayOfWeek) {
    const struct {
        int year, month, day, weekday;
    } cases[] = {
        {2017, 3, 9, 4}, {2017, 3, 5, 0},  {2017, 3, 11, 6}, {1970, 1, 1, 4},
        {2000, 1, 1, 6}, {2024, 2, 29, 4}, {1, 1, 1, 1},     {9999, 12, 31, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
        // The half past one in the afternoon must not affect the weekday, which depends on whole
        // days alone.
        EXPECT_EQ(DateTime::FromParts(c.year, c.month, c.day, 13, 30).DayOfWeek(), c.weekday);
    }
}

TEST(DateTime, CivilDatesAgreeDayByDay) {
    // Walk every day from 1582 to 2500: parts survive the round trip, weekdays and day numbers advance by
    // one.
    DateTime day = DateTime::FromParts(1582, 10, 15);
    // The starting weekday and day number come from the code under test, so the walk proves only
    // the steps between days; the fixed weekdays above prove the starting point.
    int weekday = day.DayOfWeek();
    int expectedDayOfYear = day.DayOfYear();
    // About 917 years, past the leap rules for 4, 100 and 400 years. The checks inside are
    // ASSERTs, so the first wrong day stops the walk instead of flooding the output.
    for (int i = 0; i < 335000; ++i) {
        int y = day.Year(), m = day.Month(), d = day.Day();
        ASSERT_TRUE(DateTime::IsValidDate(y, m, d));
        ASSERT_EQ(DateTime::FromParts(y, m, d), day);
        ASSERT_EQ(day.DayOfWeek(), weekday);
        ASSERT_EQ(day.DayOfYear(), expectedDayOfYear);
        DateTime next = day.AddDays(1);
        // The last day of a month must lead to the first of the next one, and December also to the
        // next year.
        if (d == DateTime::DaysInMonth(y, m)) {
            ASSERT_EQ(next.Day(), 1);
            ASSERT_EQ(next.Month(), m == 12 ? 1 : m + 1);
            ASSERT_EQ(next.Year(), m == 12 ? y + 1 : y);
        } else {
            ASSERT_EQ(next.Day(), d + 1);
        }
        // Compares with y, the year before the step, to start again at 1 in a new year.
        expectedDayOfYear = next.Year() != y ? 1 : expectedDayOfYear + 1;
        weekday = (weekday + 1) % 7;
        day = next;
    }
    // Shows that the walk really moved through the whole span.
    EXPECT_EQ(day.Year(), 2499);
}

TEST(DateTime, ArithmeticAcrossBoundaries) {
    // The steps cross a second, month, leap day and year boundary. In the last row 0.0004 s is 0.4
    // ms, which rounds to nothing.
    const struct {
        const char* start;
        double seconds;
        Parts result;
    } cases[] = {
        {"2016-12-31 23:59:59", 1.5, {2017, 1, 1, 0, 0, 0, 500}},
        {"2017-02-28 23:00:00", 3600, {2017, 3, 1, 0, 0, 0, 0}},
        {"2016-02-28 12:00:00", 86400, {2016, 2, 29, 12, 0, 0, 0}},
        {"2017-01-01 00:00:00", -1, {2016, 12, 31, 23, 59, 59, 0}},
        {"2017-03-31 00:00:00", 30 * 86400.0, {2017, 4, 30, 0, 0, 0, 0}},
        {"2017-03-09 07:05:00", 0.0004, {2017, 3, 9, 7, 5, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.start);
        // The optional is read without a check, so each start text must be one that Parse accepts.
        ExpectParts(DateTime::Parse(c.start)->AddSeconds(c.seconds), c.result);
    }
    DateTime t = *DateTime::Parse("2017-03-09 07:05:00");
    // Halves go away from zero on both sides: 2.5 ms counts as 3 and -2.5 ms as -3.
    EXPECT_EQ(t.AddMilliseconds(2.5).Millisecond(), 3);
    EXPECT_EQ(t.AddMilliseconds(-2.5), t.AddMilliseconds(-3));
    // 07:05 less five minutes is 07:00, an hour later 08:00, and nine days before March 9 is
    // February 28.
    EXPECT_EQ(t.AddMinutes(-5).AddHours(1).AddDays(-9).ToString(), "2017-02-28 08:00:00");
    EXPECT_EQ(t.AddSeconds(std::nan("")), t);
}

TEST(DateTime, SaturatesAtTheEndsOfTheRange) {
    EXPECT_EQ(DateTime::MaxValue().AddDays(1), DateTime::MaxValue());
    EXPECT_EQ(DateTime::MinValue().AddSeconds(-1), DateTime::MinValue());
    // Infinity must be caught before it is turned into an integer, and so must the extreme year
    // and Unix time below before they are multiplied.
    EXPECT_EQ(DateTime().AddSeconds(std::numeric_limits<double>::infinity()), DateTime::MaxValue());
    EXPECT_EQ(DateTime::FromParts(std::numeric_limits<int>::max(), 1, 1), DateTime::MaxValue());
    EXPECT_EQ(DateTime::FromUnixSeconds(std::numeric_limits<int64_t>::min(), -100), DateTime::MinValue());
    EXPECT_EQ(DateTime::MaxValue().ToString(), "9999-12-31 23:59:59");
    EXPECT_EQ(DateTime(), DateTime::MinValue());
}

TEST(DateTime, FromPartsCarriesOver) {
    ExpectParts(DateTime::FromParts(2016, 13, 1), {2017, 1, 1, 0, 0, 0, 0});
    ExpectParts(DateTime::FromParts(2017, 3, 0), {2017, 2, 28, 0, 0, 0, 0});
    ExpectParts(DateTime::FromParts(2017, 2, 29), {2017, 3, 1, 0, 0, 0, 0});
    ExpectParts(DateTime::FromParts(2017, 0, 1), {2016, 12, 1, 0, 0, 0, 0});
    // The carry runs upward: 1001 ms leaves 1 and makes 62 seconds, these leave 2 and make 62
    // minutes, these leave 2 and make 26 hours, which is 02:02:02.001 on the next day.
    ExpectParts(DateTime::FromParts(2017, 3, 9, 25, 61, 61, 1001), {2017, 3, 10, 2, 2, 2, 1});
}

TEST(DateTime, CompareAndSubtract) {
    DateTime a = *DateTime::Parse("2017-03-09 07:05:00");
    DateTime b = a.AddSeconds(90.5);
    EXPECT_LT(a, b);
    EXPECT_GT(b, a);
    // Another separator and missing seconds still give the same count, and equality looks at
    // nothing else.
    EXPECT_EQ(a, *DateTime::Parse("2017/03/09 07:05"));
    EXPECT_NE(a, b);
    EXPECT_DOUBLE_EQ(b.SecondsSince(a), 90.5);
    EXPECT_DOUBLE_EQ(a.SecondsSince(b), -90.5);
    EXPECT_EQ(b.MillisecondsSince(a), 90500);
    // Date drops the time, 07:06:30.500, and keeps the day.
    EXPECT_EQ(b.Date(), *DateTime::Parse("2017-03-09"));
}

TEST(DateTime, UnixTimeAtAnOffset) {
    EXPECT_EQ(DateTime::FromUnixSeconds(0).ToString(), "1970-01-01 00:00:00");
    EXPECT_EQ(DateTime::FromUnixSeconds(0, 9).ToString(), "1970-01-01 09:00:00");
    EXPECT_EQ(DateTime::FromUnixSeconds(1489043100).ToString(), "2017-03-09 07:05:00");
    // One second before 1970 must fall on the previous day, not round to the epoch.
    EXPECT_EQ(DateTime::FromUnixSeconds(-1).ToString(), "1969-12-31 23:59:59");
    // 16:05 at nine hours ahead is 07:05 UTC, the same moment as the Unix time above. Whole
    // seconds drop the .999, milliseconds keep it.
    DateTime t = *DateTime::Parse("2017-03-09 16:05:00.999");
    EXPECT_EQ(t.ToUnixSeconds(9), 1489043100);
    EXPECT_EQ(t.ToUnixMilliseconds(9), 1489043100999);
    EXPECT_EQ(DateTime::FromUnixMilliseconds(t.ToUnixMilliseconds(9), 9), t);
}

TEST(DateTime, TextForms) {
    DateTime t = DateTime::FromParts(2017, 3, 9, 7, 5, 0, 42);
    EXPECT_EQ(t.ToString(), "2017-03-09 07:05:00");
    // A small year is still written with four digits.
    EXPECT_EQ(DateTime::FromParts(5, 1, 2, 3, 4, 5).ToString(), "0005-01-02 03:04:05");
    // One-letter tokens leave out the leading zero. The characters between the tokens, also those
    // outside ASCII, and the too short "yy" are copied.
    const struct {
        const char* pattern;
        const char* text;
    } cases[] = {
        {"yyyy/MM/dd HH:mm", "2017/03/09 07:05"},
        {"M/d H:m:s", "3/9 7:5:0"},
        {"HH:mm:ss.fff", "07:05:00.042"},
        {"yyyy年M月d日", "2017年3月9日"},
        {"[yy] ", "[yy] "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(t.Format(c.pattern), c.text) << c.pattern;
}

TEST(DateTime, NowFollowsTheClockHook) {
    DateTime fixed = *DateTime::Parse("2017-03-09 07:05:00");
    DateTime::SetClock([fixed] { return fixed; });
    EXPECT_EQ(DateTime::Now(), fixed);
    // Uses SystemNow because Now would call this hook again.
    DateTime::SetClock([] { return DateTime::SystemNow().AddHours(-24 * 365); });
    EXPECT_LT(DateTime::Now(), DateTime::SystemNow());
    // The hook belongs to the thread, not to the test, and would shift the time for later tests
    // here if it stayed set.
    DateTime::SetClock(nullptr);
    // The reading of Now is held between two system readings, since the exact time cannot be
    // known; this relies on the local clock not being set back in between.
    DateTime before = DateTime::SystemNow();
    DateTime now = DateTime::Now();
    EXPECT_LE(before, now);
    EXPECT_LE(now, DateTime::SystemNow());
}

}  // namespace
