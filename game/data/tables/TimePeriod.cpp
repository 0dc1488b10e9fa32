/*
 * Tests a moment against a window in a fixed order: "" dates, validity, hours, weekday, then the
 * two dates. Dates are kept as text and parsed on every call, after the other checks, so an
 * unreadable one is logged only when those pass.
 */
#include "game/data/tables/TimePeriod.h"

#include <algorithm>
#include <utility>

#include "platform/core/Log.h"

namespace {

// 24 is allowed because the end hour is exclusive: 0 to 24 covers the whole day.
bool IsHour(int hour) {
    return hour >= 0 && hour <= 24;
}

std::optional<platform::DateTime> ReadDate(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    std::optional<platform::DateTime> date = platform::DateTime::Parse(*text);
    if (!date) platform::Log::Warning("TimePeriod: not a date-time: \"" + *text + "\"");
    return date;
}

}  // namespace

TimePeriod::TimePeriod(std::optional<std::string> dateBegin, std::optional<std::string> dateEnd,
                       std::optional<std::vector<int>> weekdays, int hourBegin, int hourEnd)
    : dateBegin(std::move(dateBegin)),
      dateEnd(std::move(dateEnd)),
      weekdays(std::move(weekdays)),
      hourBegin(hourBegin),
      hourEnd(hourEnd) {}

bool TimePeriod::IsValid() const {
    return dateBegin && dateEnd && IsHour(hourBegin) && IsHour(hourEnd);
}

std::optional<platform::DateTime> TimePeriod::GetBeginTime() const {
    return ReadDate(dateBegin);
}

std::optional<platform::DateTime> TimePeriod::GetEndTime() const {
    return ReadDate(dateEnd);
}

bool TimePeriod::IsInTime(platform::DateTime now) const {
    // Has to precede the validity check, which would reject an absent second date or hours out of
    // range.
    if (dateBegin && dateBegin->empty()) return true;
    if (dateEnd && dateEnd->empty()) return true;
    if (!IsValid()) return false;
    const int hour = now.Hour();
    if (hour < hourBegin) return false;
    // With 12 to 18, 17:59 passes and 18:00 does not; equal hours, such as the default 0 and 0,
    // never open.
    if (hour >= hourEnd) return false;
    if (weekdays && !weekdays->empty() &&
        std::find(weekdays->begin(), weekdays->end(), now.DayOfWeek()) == weekdays->end())
        return false;
    // A date that cannot be read keeps the window shut.
    std::optional<platform::DateTime> begin = GetBeginTime();
    if (!begin || now < *begin) return false;
    std::optional<platform::DateTime> end = GetEndTime();
    return end && now <= *end;
}
