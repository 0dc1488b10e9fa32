#pragma once
// The wire form of the realtime service: every message is one JSON object with an "op" member,
// encoded as MessagePack. Decoding never throws: a malformed, oversized or too deeply nested message
// comes back as a failure with the reason, for the receiver to log and drop.
//
//   std::vector<uint8_t> bytes;
//   net::Encode(Json{{"op", "leave"}}, bytes);
//   auto message = net::Decode(bytes);       // Result<Json>
//   if (!message) Log::Warning("refused: " + message.error());
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Json.h"
#include "platform/core/Result.h"

namespace platform::net {

// Bounds a message must keep to.
inline constexpr size_t kMaxMessageBytes = 64 * 1024;
inline constexpr int kMaxNesting = 16;

// Appends the MessagePack form of `message` to `out` (cleared first).
void Encode(const Json& message, std::vector<uint8_t>& out);
// An object with a text "op"; anything else is a failure.
Result<Json> Decode(std::span<const uint8_t> bytes);

// Refusal codes the service reports with a failed request or connection.
namespace ErrorCode {
inline constexpr int RoomNameTaken = 1;
inline constexpr int RoomMissing = 2;
inline constexpr int RoomFull = 3;
inline constexpr int RoomClosed = 4;
inline constexpr int NoMatchingRoom = 5;
inline constexpr int InvalidFilter = 6;
inline constexpr int InvalidRequest = 7;
inline constexpr int InvalidApplication = 10;
inline constexpr int ServerUnreachable = 11;
inline constexpr int ConnectionLost = 12;
inline constexpr int InvalidCredential = 13;  // the user id came without a credential issued for it
}  // namespace ErrorCode

// Lobby kinds: the default kind lists its rooms to its members as they change; the filtered kind
// answers room searches by a condition on the rooms' lobby-visible properties.
enum class LobbyType { Default = 0, Filtered = 1 };

struct LobbyRef {
    std::string name;  // "" with the default kind: the service's unnamed default lobby
    LobbyType type = LobbyType::Default;
    bool operator==(const LobbyRef&) const = default;
};

struct RoomOptions {
    int maxPlayers = 0;  // 0: no limit
    bool isOpen = true;
    bool isVisible = true;
    Json customRoomProperties = Json::object();
    std::vector<std::string> customRoomPropertiesForLobby;
    // Accepted for callers that set it; the service keeps no cached calls or events either way.
    bool cleanupCacheOnLeave = true;
};

// One row of a lobby's room list.
struct RoomInfo {
    std::string name;
    int playerCount = 0;
    int maxPlayers = 0;
    bool isOpen = true;
    Json customProperties = Json::object();  // the lobby-visible ones
};

struct FriendInfo {
    std::string userId;
    bool isOnline = false;
    bool isInRoom = false;
    std::string room;
};

Json ToJson(const LobbyRef& lobby);
Json ToJson(const RoomOptions& options);
Json ToJson(const RoomInfo& info);
// Field readers for received messages: false (and `why` filled) when the member is missing or of another
// kind.
bool ReadLobby(const Json& j, LobbyRef& out, std::string& why);
bool ReadRoomOptions(const Json& j, RoomOptions& out, std::string& why);
bool ReadRoomInfo(const Json& j, RoomInfo& out, std::string& why);

// Member readers used by both ends. Each fails with a reason naming the member.
bool GetText(const Json& j, const char* key, std::string& out, std::string& why);
bool GetInt(const Json& j, const char* key, int64_t& out, std::string& why);
bool GetBool(const Json& j, const char* key, bool& out, std::string& why);
bool GetObject(const Json& j, const char* key, const Json*& out, std::string& why);
bool GetArray(const Json& j, const char* key, const Json*& out, std::string& why);

}  // namespace platform::net
