#pragma once
// JSON values, parsing and compact text. Everything uses nlohmann's ordered_json so members keep the
// order they were read or written in; records map onto it through JsonRecord.h.
#include <string>
#include <string_view>
#include <typeinfo>

#include <nlohmann/json.hpp>

#include "platform/core/Result.h"

namespace platform {

using Json = nlohmann::ordered_json;

// Parses a whole text; trailing garbage is a failure. A leading UTF-8 byte-order mark is skipped. The
// failure names the cause and the place, never the text it stopped at (a reply or a file may hold secrets).
Result<Json> ParseJson(std::string_view text);

// No white space at all; invalid UTF-8 inside strings is replaced rather than thrown on.
std::string ToCompactText(const Json& value);

// "WeaponDataInfo" for game::WeaponData::WeaponDataInfo: the unqualified name, for failure messages.
std::string ShortTypeName(const std::type_info& type);

}  // namespace platform
