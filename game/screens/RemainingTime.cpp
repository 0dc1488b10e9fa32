/*
 * Measures a deadline against the server clock and words what is left in a single unit, rounded
 * down.
 */
#include "game/screens/RemainingTime.h"

#include <cmath>
#include <cstdint>

#include "game/data/player/ClientData.h"
#include "game/services/Caption.h"

std::optional<std::string> RemainingTimeText(platform::DateTime end, const RemainingTimeCaptions& captions) {
    const double seconds = end.SecondsSince(ClientData::instance().serverTime());
    // The negated test also turns a NaN difference away, before it could reach the integer cast.
    if (!(seconds >= 60)) return std::nullopt;
    const auto whole = static_cast<int64_t>(std::floor(seconds));
    const int64_t days = whole / 86400;
    const int64_t hours = whole / 3600 % 24;
    const int64_t minutes = whole / 60 % 60;
    // 90000 seconds give 1 day and an hour part of 1; only the day is shown.
    if (days > 0) return Caption::Get(captions.day, {std::to_string(days)});
    if (hours > 0) return Caption::Get(captions.hour, {std::to_string(hours)});
    return Caption::Get(captions.minute, {std::to_string(minutes)});
}
