#pragma once
// The wire form and the bounds of the realtime chat service. Messages are JSON objects with an "op"
// member, encoded as MessagePack like the multiplayer service's (net::Encode / net::Decode). Every
// id, channel name and line that arrives is peer input: the readers here check kind, length and
// text before anything is kept or passed on.
//
//   std::string why;
//   if (!chat::CheckChannelName(name, why)) ... refuse with `why` ...
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Json.h"

namespace platform::chat {

// Bounds, in bytes of UTF-8.
inline constexpr size_t kMaxIdBytes = 128;  // user ids, application ids and versions, regions
inline constexpr size_t kMaxChannelNameBytes = 64;
inline constexpr size_t kMaxMessageBytes = 4096;  // one chat line
inline constexpr size_t kMaxStatusMessageBytes = 256;
inline constexpr size_t kMaxChannelsPerRequest = 50;
inline constexpr size_t kMaxSubscriptions = 100;  // public channels one connection holds
inline constexpr size_t kMaxFriends = 500;        // user ids one connection watches

// Presence statuses.
namespace ChatUserStatus {
inline constexpr int Offline = 0;
inline constexpr int Invisible = 1;
inline constexpr int Online = 2;
inline constexpr int Away = 3;
inline constexpr int DND = 4;
inline constexpr int LFG = 5;
inline constexpr int Playing = 6;
}  // namespace ChatUserStatus

// Codes the service sends with a refused connection.
namespace ChatErrorCode {
inline constexpr int InvalidApplication = 1;
inline constexpr int InvalidUser = 2;
inline constexpr int Replaced = 3;  // the same user id connected again elsewhere
inline constexpr int InvalidRequest = 4;
inline constexpr int InvalidCredential = 5;  // the user id came without a credential issued for it
}  // namespace ChatErrorCode

// Valid UTF-8 of 1 to `maxBytes` bytes without control characters.
bool CheckText(std::string_view text, size_t maxBytes, const char* what, std::string& why);
// A public channel name: text as above, without ":" (which marks private channels).
bool CheckChannelName(std::string_view name, std::string& why);
// A chat line may be empty and may hold line breaks and tabs, but no other control characters.
bool CheckMessage(std::string_view message, size_t maxBytes, std::string& why);
// A member that must be a text; false when missing or of another kind.
bool ReadText(const Json& m, const char* key, std::string& out, std::string& why);
// A member that must be a list of texts of at most `maxItems` items.
bool ReadTextList(const Json& m, const char* key, size_t maxItems, std::vector<std::string>& out,
                  std::string& why);

}  // namespace platform::chat
