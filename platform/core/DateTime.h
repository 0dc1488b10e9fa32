#pragma once
// A local wall-clock date and time with millisecond precision and no zone, proleptic Gregorian.
// Stored as milliseconds since 0001-01-01 00:00:00, so a default DateTime is 0001-01-01 like MinValue().
// Results are kept within 0001-01-01 00:00:00.000 .. 9999-12-31 23:59:59.999 (arithmetic saturates).
// Only Now() looks at the machine's time zone.
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class DateTime {
public:
    constexpr DateTime() = default;

    // Local time, from the clock hook when one is set on this thread, else from the system clock.
    static DateTime Now();
    static DateTime SystemNow();
    // Tests fix or shift the time seen by Now() on this thread; an empty function restores the system clock.
    static void SetClock(std::function<DateTime()> clock);

    // Out-of-range parts carry over, as in date arithmetic: month 13 is January of the next year,
    // day 0 the last day of the previous month.
    static DateTime FromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                              int millisecond = 0);
    // "2017-03-09", "2017-03-09 07:05:00", also '/' between date parts, 'T' before the time, one-digit
    // month, day and hour, time without seconds, and a fraction of a second. Empty for anything else,
    // including dates that do not exist (2017-02-30) and zone suffixes.
    static std::optional<DateTime> Parse(std::string_view text);

    // The wall clock at a fixed offset from UTC for a Unix time.
    static DateTime FromUnixSeconds(int64_t seconds, int utcOffsetHours = 0);
    static DateTime FromUnixMilliseconds(int64_t milliseconds, int utcOffsetHours = 0);
    int64_t ToUnixSeconds(int utcOffsetHours = 0) const;
    int64_t ToUnixMilliseconds(int utcOffsetHours = 0) const;

    static DateTime FromRawMilliseconds(int64_t millisecondsSinceYearOne);
    int64_t RawMilliseconds() const { return ms_; }

    static DateTime MinValue();
    static DateTime MaxValue();

    static bool IsLeapYear(int year);
    static int DaysInMonth(int year, int month);
    static bool IsValidDate(int year, int month, int day);

    // Rounded to the nearest millisecond (halves away from zero); NaN changes nothing.
    DateTime AddMilliseconds(double milliseconds) const;
    DateTime AddSeconds(double seconds) const { return AddMilliseconds(seconds * 1000.0); }
    DateTime AddMinutes(double minutes) const { return AddMilliseconds(minutes * 60000.0); }
    DateTime AddHours(double hours) const { return AddMilliseconds(hours * 3600000.0); }
    DateTime AddDays(double days) const { return AddMilliseconds(days * 86400000.0); }

    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const;
    int Minute() const;
    int Second() const;
    int Millisecond() const;
    // 0 = Sunday.
    int DayOfWeek() const;
    // 1 = the first of January.
    int DayOfYear() const;
    // Midnight of the same day.
    DateTime Date() const;

    // this - other.
    double SecondsSince(DateTime other) const { return static_cast<double>(ms_ - other.ms_) / 1000.0; }
    int64_t MillisecondsSince(DateTime other) const { return ms_ - other.ms_; }

    // "2017-03-09 07:05:00", for log lines.
    std::string ToString() const;
    // Tokens yyyy MM M dd d HH H mm m ss s fff; every other character is copied.
    std::string Format(std::string_view pattern) const;

    auto operator<=>(const DateTime&) const = default;

private:
    explicit constexpr DateTime(int64_t ms) : ms_(ms) {}
    static DateTime Clamped(int64_t ms);

    struct Civil {
        int year, month, day;
    };
    Civil CivilDate() const;

    int64_t ms_ = 0;
};

}  // namespace platform
