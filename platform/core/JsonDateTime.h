#pragma once
// The JSON form of a DateTime in records: text such as "2017-03-09 07:05:00" (anything DateTime::Parse
// reads), written back in that form.
//
//   struct Room { platform::DateTime createdAt;
//       static constexpr auto JsonMembers() { return std::make_tuple(
//           platform::JsonField("createdAt", &Room::createdAt)); } };
#include "platform/core/DateTime.h"
#include "platform/core/JsonRecord.h"

namespace platform {

template <>
struct JsonCodec<DateTime> {
    static Status Read(const Json& j, DateTime& out) {
        if (!j.is_string()) return Status::Failure("expected a date and time text");
        auto parsed = DateTime::Parse(j.get_ref<const std::string&>());
        if (!parsed) return Status::Failure("not a date and time: \"" + j.get<std::string>() + "\"");
        out = *parsed;
        return Success();
    }
    static Json Write(const DateTime& value) { return value.ToString(); }
};

}  // namespace platform
