/*
 * Turns calendar dates into one count of milliseconds since year one and back. Parts, parsed text
 * and Unix times are brought to that count and pass through Clamped, so ms_ stays within 0 and
 * kMaxMs; the getters and Format split it again. The two civil-date helpers count days from 1970,
 * so kYearOneDays shifts between their scale and that of ms_. The clock hook is the only
 * changeable state outside the objects, and each thread has its own.
 */
#include "platform/core/DateTime.h"

#include <chrono>
#include <cmath>
#include <ctime>

namespace platform {

namespace {

constexpr int64_t kMsPerSecond = 1000;
constexpr int64_t kMsPerMinute = 60 * kMsPerSecond;
constexpr int64_t kMsPerHour = 60 * kMsPerMinute;
// The units are 64-bit so that a product with an int part is too: 600 hours in milliseconds
// already exceed a 32-bit int.
constexpr int64_t kMsPerDay = 24 * kMsPerHour;

// Days since 1970-01-01 of a proleptic Gregorian date (after Howard Hinnant's civil-date algorithms):
// years start in March so the leap day falls last, and 400-year eras repeat exactly.
constexpr int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
    // January and February count to the year before: 2000-02-29 is handled in year 1999.
    y -= m <= 2 ? 1 : 0;
    // Division cuts toward zero, so negative years are shifted first to round down: year -1 falls
    // in era -1, not 0.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;                                    // [0, 399]
    // The fraction gives the days before a month counted from March: March 0, April 31, May 61.
    const int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;  // [0, 365]
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;            // [0, 146096]
    // An era has 146097 days. For 2000-03-01 the era is 5 and the rest 0, so 730485 - 719468 =
    // 11017, as asserted below.
    return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil; both must keep the same March-based years and the same shift.
constexpr void CivilFromDays(int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Takes the leap days out before dividing by 365. On the last day of an era, 146096, this
    // gives 145999 / 365 = 399; without the last term it would be 400, one year too far.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Undoes the month formula: day 30 still gives 0, March, and day 31 gives 1, April.
    const int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

// Negative, -719162, since year one lies before 1970; hence the minus sign in kUnixEpochMs.
constexpr int64_t kYearOneDays = DaysFromCivil(1, 1, 1);  // relative to 1970-01-01
constexpr int64_t kUnixEpochMs = -kYearOneDays * kMsPerDay;
constexpr int64_t kMaxMs = (DaysFromCivil(10000, 1, 1) - kYearOneDays) * kMsPerDay - 1;

static_assert(DaysFromCivil(1970, 1, 1) == 0);
static_assert(DaysFromCivil(2000, 3, 1) == 11017);

// Rounds down where / cuts toward zero: -1 by 1000 gives -1, and FloorMod then gives 999. Times
// before 1970 need this to keep their milliseconds positive.
int64_t FloorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}
int64_t FloorMod(int64_t a, int64_t b) {
    return a - FloorDiv(a, b) * b;
}

thread_local std::function<DateTime()> clockHook;

}  // namespace

// The private constructor checks nothing, so a count that may be out of range has to come through
// here.
DateTime DateTime::Clamped(int64_t ms) {
    if (ms < 0) return DateTime(0);
    if (ms > kMaxMs) return DateTime(kMaxMs);
    return DateTime(ms);
}

DateTime DateTime::MinValue() {
    return DateTime(0);
}
DateTime DateTime::MaxValue() {
    return DateTime(kMaxMs);
}

DateTime DateTime::FromRawMilliseconds(int64_t millisecondsSinceYearOne) {
    return Clamped(millisecondsSinceYearOne);
}

DateTime DateTime::Now() {
    // The hook runs on each call. A hook that wants the real time must use SystemNow, since Now
    // would call the hook again without end.
    if (clockHook) return clockHook();
    return SystemNow();
}

void DateTime::SetClock(std::function<DateTime()> clock) {
    clockHook = std::move(clock);
}

DateTime DateTime::SystemNow() {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const int64_t unixMs = duration_cast<milliseconds>(now.time_since_epoch()).count();
    std::time_t seconds = static_cast<std::time_t>(FloorDiv(unixMs, 1000));
    std::tm local{};
    // If the local time cannot be worked out, the UTC reading is used instead.
    if (!localtime_r(&seconds, &local)) return FromUnixMilliseconds(unixMs);
    // tm counts years from 1900 and months from 0. A leap second, 60, carries into the next
    // minute.
    return FromParts(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                     local.tm_sec, static_cast<int>(FloorMod(unixMs, 1000)));
}

DateTime DateTime::FromParts(int year, int month, int day, int hour, int minute, int second,
                             int millisecond) {
    // Moves whole years out of the month: month 13 adds a year and leaves 1, month 0 takes one
    // away and leaves 12.
    int64_t y = static_cast<int64_t>(year) + FloorDiv(static_cast<int64_t>(month) - 1, 12);
    int64_t m = FloorMod(static_cast<int64_t>(month) - 1, 12) + 1;
    // Far outside 0001..9999 the result saturates anyway; bounding the year keeps the sum in range.
    if (y < -100000) y = -100000;
    if (y > 100000) y = 100000;
    // The day is an offset from the first of the month, which is how day 0 or February 29 in 2017
    // lands in the neighbouring month.
    int64_t days = DaysFromCivil(y, m, 1) - kYearOneDays + (static_cast<int64_t>(day) - 1);
    int64_t ms = days * kMsPerDay + hour * kMsPerHour + minute * kMsPerMinute + second * kMsPerSecond +
                 static_cast<int64_t>(millisecond);
    return Clamped(ms);
}

namespace {

// Reads a text from left to right. Take moves only on a match, but Number keeps the digits it has
// passed even when it fails, so a caller must give up then and not try another form.
struct Cursor {
    std::string_view text;
    size_t pos = 0;

    bool AtEnd() const { return pos >= text.size(); }
    bool Take(char c) {
        if (AtEnd() || text[pos] != c) return false;
        ++pos;
        return true;
    }
    // Between minDigits and maxDigits decimal digits.
    bool Number(int minDigits, int maxDigits, int& value, int* digitsRead = nullptr) {
        int n = 0;
        value = 0;
        // Stops at maxDigits and leaves further digits for the next step to refuse: "20170-03-09"
        // reads 2017, then finds 0 where a separator must be.
        while (!AtEnd() && n < maxDigits && text[pos] >= '0' && text[pos] <= '9') {
            value = value * 10 + (text[pos] - '0');
            ++pos;
            ++n;
        }
        if (digitsRead) *digitsRead = n;
        return n >= minDigits;
    }
};

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

std::optional<DateTime> DateTime::Parse(std::string_view text) {
    while (!text.empty() && IsSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    Cursor c{text};
    int year, month, day, hour = 0, minute = 0, second = 0, millisecond = 0;
    if (!c.Number(4, 4, year)) return std::nullopt;
    // Remembered so that the second separator has to be the same one; "2017-03/09" is refused.
    char separator = c.AtEnd() ? '\0' : text[c.pos];
    if (separator != '-' && separator != '/') return std::nullopt;
    c.Take(separator);
    if (!c.Number(1, 2, month) || !c.Take(separator) || !c.Number(1, 2, day)) return std::nullopt;
    if (!c.AtEnd()) {
        if (!c.Take('T')) {
            if (!c.Take(' ')) return std::nullopt;
            while (c.Take(' ')) {
            }
        }
        if (!c.Number(1, 2, hour) || !c.Take(':') || !c.Number(2, 2, minute)) return std::nullopt;
        if (c.Take(':')) {
            if (!c.Number(2, 2, second)) return std::nullopt;
            if (c.Take('.')) {
                // Up to seven digits; those finer than a millisecond are dropped.
                int fraction = 0, digits = 0;
                if (!c.Number(1, 7, fraction, &digits)) return std::nullopt;
                // Scales to three digits: 25 becomes 250 and 1239999 becomes 123. Cutting instead
                // of rounding keeps the value below 1000.
                for (; digits > 3; --digits)
                    fraction /= 10;
                for (; digits < 3; ++digits)
                    fraction *= 10;
                millisecond = fraction;
            }
        }
        if (!c.AtEnd()) return std::nullopt;
    }
    // These checks must come before FromParts, which would carry February 30 into March. Year 0 is
    // tested apart because IsValidDate does not look at the range of the year.
    if (year < 1 || !IsValidDate(year, month, day)) return std::nullopt;
    if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
    return FromParts(year, month, day, hour, minute, second, millisecond);
}

DateTime DateTime::FromUnixMilliseconds(int64_t milliseconds, int utcOffsetHours) {
    // Beyond these bounds the result saturates anyway; keep the sums from overflowing.
    constexpr int64_t limit = int64_t{1} << 60;
    if (milliseconds > limit) milliseconds = limit;
    if (milliseconds < -limit) milliseconds = -limit;
    return Clamped(kUnixEpochMs + milliseconds + static_cast<int64_t>(utcOffsetHours) * kMsPerHour);
}

DateTime DateTime::FromUnixSeconds(int64_t seconds, int utcOffsetHours) {
    // Bounded before the multiplication, which could overflow; 2^50 seconds still fit in 64 bits
    // as milliseconds.
    constexpr int64_t limit = int64_t{1} << 50;
    if (seconds > limit) seconds = limit;
    if (seconds < -limit) seconds = -limit;
    return FromUnixMilliseconds(seconds * kMsPerSecond, utcOffsetHours);
}

int64_t DateTime::ToUnixMilliseconds(int utcOffsetHours) const {
    return ms_ - kUnixEpochMs - static_cast<int64_t>(utcOffsetHours) * kMsPerHour;
}

int64_t DateTime::ToUnixSeconds(int utcOffsetHours) const {
    // Rounds down, so one millisecond before 1970 is second -1, not 0.
    return FloorDiv(ToUnixMilliseconds(utcOffsetHours), kMsPerSecond);
}

bool DateTime::IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DateTime::DaysInMonth(int year, int month) {
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // No days for an unknown month, so IsValidDate refuses whatever day comes with it.
    if (month < 1 || month > 12) return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool DateTime::IsValidDate(int year, int month, int day) {
    return day >= 1 && day <= DaysInMonth(year, month);
}

DateTime DateTime::AddMilliseconds(double milliseconds) const {
    if (std::isnan(milliseconds)) return *this;
    double target = static_cast<double>(ms_) + std::round(milliseconds);
    // Both ends are compared as doubles before the cast, because casting infinity or a too large
    // double to int64_t is undefined. Within the range a double holds each whole millisecond
    // exactly.
    if (target <= 0) return MinValue();
    if (target >= static_cast<double>(kMaxMs)) return MaxValue();
    return DateTime(static_cast<int64_t>(target));
}

DateTime::Civil DateTime::CivilDate() const {
    Civil c{};
    CivilFromDays(FloorDiv(ms_, kMsPerDay) + kYearOneDays, c.year, c.month, c.day);
    return c;
}

int DateTime::Year() const {
    return CivilDate().year;
}
int DateTime::Month() const {
    return CivilDate().month;
}
int DateTime::Day() const {
    return CivilDate().day;
}
int DateTime::Hour() const {
    // What is left of the next larger unit, divided by the own unit: 07:05 is 25500000 ms into the
    // day, which gives hour 7, and 300000 ms into the hour, which gives minute 5.
    return static_cast<int>(FloorMod(ms_, kMsPerDay) / kMsPerHour);
}
int DateTime::Minute() const {
    return static_cast<int>(FloorMod(ms_, kMsPerHour) / kMsPerMinute);
}
int DateTime::Second() const {
    return static_cast<int>(FloorMod(ms_, kMsPerMinute) / kMsPerSecond);
}
int DateTime::Millisecond() const {
    return static_cast<int>(FloorMod(ms_, kMsPerSecond));
}

int DateTime::DayOfWeek() const {
    // 0001-01-01 was a Monday.
    return static_cast<int>(FloorMod(FloorDiv(ms_, kMsPerDay) + 1, 7));
}

int DateTime::DayOfYear() const {
    Civil c = CivilDate();
    return static_cast<int>(DaysFromCivil(c.year, c.month, c.day) - DaysFromCivil(c.year, 1, 1) + 1);
}

DateTime DateTime::Date() const {
    // Needs no clamping: the result lies between 0 and ms_.
    return DateTime(ms_ - FloorMod(ms_, kMsPerDay));
}

std::string DateTime::ToString() const {
    return Format("yyyy-MM-dd HH:mm:ss");
}

namespace {

void AppendNumber(std::string& out, int value, int width) {
    std::string digits = std::to_string(value);
    // Pads but does not cut: 5 at width 4 is "0005", and a longer number stays whole.
    if (static_cast<int>(digits.size()) < width) out.append(width - digits.size(), '0');
    out += digits;
}

}  // namespace

std::string DateTime::Format(std::string_view pattern) const {
    Civil c = CivilDate();
    std::string out;
    size_t i = 0;
    while (i < pattern.size()) {
        char ch = pattern[i];
        size_t run = 1;
        while (i + run < pattern.size() && pattern[i + run] == ch)
            ++run;
        // Stays -1 when the run is no token; the date parts themselves are not negative.
        int value = -1;
        int width = 0;
        size_t used = run;
        switch (ch) {
            case 'y':
                // A shorter run such as "yy" is copied as text. Of five letters, four give the
                // year and the fifth is copied.
                if (run >= 4) value = c.year, width = 4, used = 4;
                break;
            case 'M':
                value = c.month;
                break;
            case 'd':
                value = c.day;
                break;
            case 'H':
                value = Hour();
                break;
            case 'm':
                value = Minute();
                break;
            case 's':
                value = Second();
                break;
            case 'f':
                if (run >= 3) value = Millisecond(), width = 3, used = 3;
                break;
            default:
                break;
        }
        // The one- or two-letter tokens: a run of three is read as two and then one, so "MMM" in
        // March gives "033".
        if (value >= 0 && width == 0) {
            used = run >= 2 ? 2 : 1;
            width = static_cast<int>(used);
        }
        if (value < 0) {
            out.append(pattern.substr(i, run));
            i += run;
            continue;
        }
        AppendNumber(out, value, width);
        i += used;
    }
    return out;
}

}  // namespace platform
