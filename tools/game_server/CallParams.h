#pragma once
// What the stand-in server's functions share when they read a call and answer it: typed reads of the
// parameters that never throw (a missing or mistyped value reads as absent), the caller's account, and
// the plain answers.
//
//   auto uuids = params::TextList(call.param, "uuidList");
//   if (!uuids) return params::Refusal(params::kBadRequest, "uuidList is no list of texts");
//   return GameServer::Reply::Record(params::Ok());
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Json.h"
#include "tools/game_server/GameServer.h"

namespace params {

// Refusal codes every function uses; a function's own codes go below these.
constexpr int kBadRequest = -1;
constexpr int kUnknownAccount = -3;

GameServer::Reply Refusal(int errorCode, std::string text);
// {"errorCode": 0, "result": ""}, to add the reply's members to.
platform::Json Ok();

// "" when absent or no text.
std::string TextOf(const platform::Json& object, std::string_view key);
// 0 when absent or no integer.
int IntegerOf(const platform::Json& object, std::string_view key);
std::optional<std::string> Text(const platform::Json& object, std::string_view key);
std::optional<int> Integer(const platform::Json& object, std::string_view key);
std::optional<bool> Boolean(const platform::Json& object, std::string_view key);
// Absent unless every element has the type.
std::optional<std::vector<std::string>> TextList(const platform::Json& object, std::string_view key);
std::optional<std::vector<int>> IntegerList(const platform::Json& object, std::string_view key);

// The UID of the account the call acts for (`CallersAccount`); "" when none.
std::string CallersUID(const GameServer::Call& call);

}  // namespace params
