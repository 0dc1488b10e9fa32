#pragma once
// Reply records of the friend functions; every entry is the other player's record as "GetUserData"
// would carry it (at least the UID, the account record and the look). "DeleteFriend" answers with a bare
// APIData::Response.
#include <optional>
#include <tuple>
#include <vector>

#include "game/server/api/PlayerRecords.h"
#include "game/server/api/Response.h"

namespace APIData {

// "GetFriendList", for the friends and for the pending requests alike.
struct GetFriendListResponse : Response {
    std::optional<std::vector<UserDataResponse>> friendUserDataList;
    // Friend requests waiting for the player's answer.
    int invitationCount = 0;

    static constexpr auto JsonMembers() {
        using R = GetFriendListResponse;
        return std::tuple_cat(
            Response::JsonMembers(),
            std::make_tuple(platform::JsonField("friendUserDataList", &R::friendUserDataList),
                            platform::JsonField("invitationCount", &R::invitationCount)));
    }
};

// "SearchFriend": the player found.
struct SearchFriendResponse : Response {
    std::optional<UserDataResponse> playerUserData;

    static constexpr auto JsonMembers() {
        return std::tuple_cat(
            Response::JsonMembers(),
            std::make_tuple(platform::JsonField("playerUserData", &SearchFriendResponse::playerUserData)));
    }
};

// "AddFriend": the new friend when the call accepted that player's request; none when it only asked.
struct AddFriendResponse : Response {
    std::optional<UserDataResponse> newFriendUserData;

    static constexpr auto JsonMembers() {
        return std::tuple_cat(
            Response::JsonMembers(),
            std::make_tuple(platform::JsonField("newFriendUserData", &AddFriendResponse::newFriendUserData)));
    }
};

}  // namespace APIData
