#pragma once
// The time left until a deadline, as the task and gift cards show it: against the server's clock, in its
// largest non-zero unit (whole days, else the hours part, else the minutes part), through one caption per
// unit with {0} the number. Under a minute left there is no text, and the label keeps what it had.
//
//   if (auto text = RemainingTimeText(end, {"ReceiveLeftTimeDay", "ReceiveLeftTimeHour",
//                                           "ReceiveLeftTimeMinute"}))
//       label->SetText(*text);
#include <optional>
#include <string>

#include "platform/core/DateTime.h"

struct RemainingTimeCaptions {
    std::string day;
    std::string hour;
    std::string minute;
};

std::optional<std::string> RemainingTimeText(platform::DateTime end, const RemainingTimeCaptions& captions);
