#pragma once
// JSON values, parsing and compact text. Objects keep their members in the order they were read or
// written in (the member lists fix what the client writes) and find a member by a hash index, so a
// reply, table or file of any width is read in linear time (JsonObjectMap.h); records map onto it
// through JsonRecord.h.
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>

#include <nlohmann/json.hpp>

#include "platform/core/JsonObjectMap.h"
#include "platform/core/Result.h"

namespace platform {

using Json = nlohmann::basic_json<JsonObjectMap>;
// Growth of a member list moves its members; a copy would copy every object nested below.
static_assert(std::is_nothrow_move_constructible_v<Json::object_t::value_type>);

// Parses a whole text; trailing garbage is a failure. A leading UTF-8 byte-order mark is skipped. The
// failure names the cause and the place, never the text it stopped at (a reply or a file may hold secrets).
Result<Json> ParseJson(std::string_view text);

// No white space at all; invalid UTF-8 inside strings is replaced rather than thrown on.
std::string ToCompactText(const Json& value);

// "WeaponDataInfo" for game::WeaponData::WeaponDataInfo: the unqualified name, for failure messages.
std::string ShortTypeName(const std::type_info& type);

}  // namespace platform
