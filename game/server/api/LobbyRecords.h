#pragma once
// Reply records of the lobby functions that the player cache keeps.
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

}  // namespace APIData
