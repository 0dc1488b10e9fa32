#pragma once
// The server's record of one player: the reply of "GetUserData" and "ChangeName", and every entry of the
// friend, search and other-player lists. Every member may be absent from a reply.
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "game/data/player/ClientDataRecords.h"
#include "game/server/api/Response.h"

namespace APIData {

struct UserDataResponse : Response {
    using Records = ClientDataRecords;

    // "" keeps the cached account id.
    std::string UID;
    bool reEnterLobby = false;
    // The session ended on the server's side; `result` holds the text to show.
    bool reLogin = false;
    std::optional<Records::AvatarData> avatardata;
    std::optional<Records::UserData> userdata;
    std::optional<Records::Currency> currency;
    std::optional<std::vector<Records::Item>> item;
    std::optional<std::vector<Records::Card>> card;
    std::optional<std::vector<Records::Armor>> armor;
    std::optional<std::vector<Records::Weapon>> weapon;
    std::optional<std::vector<Records::Skill>> skill;
    // Taken together with `suitSet` only, so a reply with loadouts and no index wears the first.
    int wearingSuitSet = 0;
    std::optional<std::vector<Records::SuitSet>> suitSet;

    // This player's avatar map as compact JSON text, without "CB_Voice".
    std::string GetAvatarJson() const;

    static constexpr auto JsonMembers() {
        using R = UserDataResponse;
        return std::tuple_cat(
            Response::JsonMembers(),
            std::make_tuple(
                platform::JsonField("UID", &R::UID), platform::JsonField("reEnterLobby", &R::reEnterLobby),
                platform::JsonField("reLogin", &R::reLogin),
                platform::JsonField("avatardata", &R::avatardata),
                platform::JsonField("userdata", &R::userdata), platform::JsonField("currency", &R::currency),
                platform::JsonField("item", &R::item), platform::JsonField("card", &R::card),
                platform::JsonField("armor", &R::armor), platform::JsonField("weapon", &R::weapon),
                platform::JsonField("skill", &R::skill),
                platform::JsonField("wearingSuitSet", &R::wearingSuitSet),
                platform::JsonField("suitSet", &R::suitSet)));
    }
};

// The reply of "GetPlayersUserData": one record per player asked for.
struct GetPlayersUserDataResponse : Response {
    std::optional<std::vector<UserDataResponse>> playersUserDataList;

    static constexpr auto JsonMembers() {
        return std::tuple_cat(Response::JsonMembers(),
                              std::make_tuple(platform::JsonField(
                                  "playersUserDataList", &GetPlayersUserDataResponse::playersUserDataList)));
    }
};

// The reply of "SetNotifyFinish": the collections to refresh.
struct SetNotifyFinishResult : Response {
    std::optional<std::vector<std::string>> updateList;

    static constexpr auto JsonMembers() {
        return std::tuple_cat(
            Response::JsonMembers(),
            std::make_tuple(platform::JsonField("updateList", &SetNotifyFinishResult::updateList)));
    }
};

}  // namespace APIData
