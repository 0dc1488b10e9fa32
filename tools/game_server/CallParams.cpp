/*
 * Turns loosely typed JSON parameters into checked C++ values and builds the plain replies. Every
 * typed read goes through Find and a type test before the value is taken, so bad input comes back
 * as nullopt, or as "" and 0 from TextOf and IntegerOf, and the handler decides whether to refuse.
 */
#include "tools/game_server/CallParams.h"

#include <limits>

#include "tools/game_server/AccountFunctions.h"

namespace params {

using platform::Json;

GameServer::Reply Refusal(int errorCode, std::string text) {
    return GameServer::Reply::Record({{"errorCode", errorCode}, {"result", std::move(text)}});
}

Json Ok() {
    return {{"errorCode", 0}, {"result", ""}};
}

namespace {

// The pointer leads into `object` and is good only as long as that lives unchanged.
const Json* Find(const Json& object, std::string_view key) {
    if (!object.is_object()) return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// Unsigned values are tested first, because they also count as integers and a huge one would turn
// negative when read as int64_t. So 2147483647 passes and 2147483648 does not; a number stored as
// floating point, such as 1.0, is refused too.
bool IsInt(const Json& value) {
    if (value.is_number_unsigned()) return value.get<uint64_t>() <= std::numeric_limits<int>::max();
    if (!value.is_number_integer()) return false;
    const int64_t v = value.get<int64_t>();
    return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}

}  // namespace

std::optional<std::string> Text(const Json& object, std::string_view key) {
    const Json* value = Find(object, key);
    if (!value || !value->is_string()) return std::nullopt;
    return value->get<std::string>();
}

std::optional<int> Integer(const Json& object, std::string_view key) {
    const Json* value = Find(object, key);
    if (!value || !IsInt(*value)) return std::nullopt;
    return value->get<int>();
}

std::optional<bool> Boolean(const Json& object, std::string_view key) {
    const Json* value = Find(object, key);
    if (!value || !value->is_boolean()) return std::nullopt;
    return value->get<bool>();
}

std::string TextOf(const Json& object, std::string_view key) {
    return Text(object, key).value_or("");
}

int IntegerOf(const Json& object, std::string_view key) {
    return Integer(object, key).value_or(0);
}

std::optional<std::vector<std::string>> TextList(const Json& object, std::string_view key) {
    const Json* list = Find(object, key);
    if (!list || !list->is_array()) return std::nullopt;
    std::vector<std::string> out;
    for (const Json& value : *list) {
        // One mistyped element drops the whole list rather than shortening it. An empty array is
        // still a present, empty list.
        if (!value.is_string()) return std::nullopt;
        out.push_back(value.get<std::string>());
    }
    return out;
}

std::optional<std::vector<int>> IntegerList(const Json& object, std::string_view key) {
    const Json* list = Find(object, key);
    if (!list || !list->is_array()) return std::nullopt;
    std::vector<int> out;
    for (const Json& value : *list) {
        if (!IsInt(value)) return std::nullopt;
        out.push_back(value.get<int>());
    }
    return out;
}

std::string CallersUID(const GameServer::Call& call) {
    // The account may be null, and the "" returned then stands for no caller.
    const AccountWorld::Account* account = CallersAccount(call);
    return account ? account->uid : "";
}

}  // namespace params
