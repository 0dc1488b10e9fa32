#pragma once
// Reply records of the lobby functions: the lobby characters the server switches on (kept by the player
// cache) and the player counts of the social lobby rooms. "SetRoomStatus" answers are not read.
#include <optional>
#include <tuple>
#include <vector>

#include "game/server/api/Response.h"

namespace APIData {

// "GetLobbyNPCList".
struct GetLobbyNPCResponse : Response {
    // Ids of the lobby characters to place.
    std::optional<std::vector<int>> npcList;

    static constexpr auto JsonMembers() {
        return std::tuple_cat(Response::JsonMembers(),
                              std::make_tuple(platform::JsonField("npcList", &GetLobbyNPCResponse::npcList)));
    }
};

// "GetRoomStatus".
struct GetRoomStatusResponse : Response {
    // The player count of room "Lobby" + n at index n - 1.
    std::optional<std::vector<int>> roomStatus;

    static constexpr auto JsonMembers() {
        return std::tuple_cat(
            Response::JsonMembers(),
            std::make_tuple(platform::JsonField("roomStatus", &GetRoomStatusResponse::roomStatus)));
    }
};

}  // namespace APIData
