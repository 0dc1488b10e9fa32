#pragma once
// An availability window of banner, loading-banner, task, lobby-character, shop and lottery rows: a date
// range with a daily hour range and an optional set of weekdays, always asked with the server time.
#include <optional>
#include <string>
#include <vector>

#include "platform/core/DateTime.h"
#include "platform/core/JsonRecord.h"

class TimePeriod {
public:
    // Date-times; "" means "always", which is not the same as absent.
    std::optional<std::string> dateBegin;
    std::optional<std::string> dateEnd;
    // Open days, 0 Sunday to 6 Saturday; absent or empty means every day.
    std::optional<std::vector<int>> weekdays;
    // First open hour and first closed hour of the day, 0 to 24.
    int hourBegin = 0;
    int hourEnd = 0;

    TimePeriod() = default;
    TimePeriod(std::optional<std::string> dateBegin, std::optional<std::string> dateEnd,
               std::optional<std::vector<int>> weekdays, int hourBegin, int hourEnd);

    // A "" date opens the window whatever the rest says; otherwise both dates must be present and
    // readable, the hour of `now` within [hourBegin, hourEnd), its weekday listed (when a list is given),
    // and `now` between the two moments, both ends included.
    bool IsInTime(platform::DateTime now) const;
    // Both dates present and both hours within 0 to 24.
    bool IsValid() const;
    // The dates read by the general date-time parser; nothing when absent or not a date.
    std::optional<platform::DateTime> GetBeginTime() const;
    std::optional<platform::DateTime> GetEndTime() const;

    static constexpr auto JsonMembers() {
        return std::make_tuple(platform::JsonField("dateBegin", &TimePeriod::dateBegin),
                               platform::JsonField("dateEnd", &TimePeriod::dateEnd),
                               platform::JsonField("weekdays", &TimePeriod::weekdays),
                               platform::JsonField("hourBegin", &TimePeriod::hourBegin),
                               platform::JsonField("hourEnd", &TimePeriod::hourEnd));
    }
};
