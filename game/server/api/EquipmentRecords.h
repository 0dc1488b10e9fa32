#pragma once
// Reply records of the functions that change the player's owned stuff: locking, dismantling, the
// upgrades of skills, cards, weapons and armour, using items and crafting. "ChangeSuitSet" answers with a
// bare APIData::Response.
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "game/data/player/ClientDataRecords.h"
#include "game/server/api/Response.h"

namespace APIData {

// "LockStuffs".
struct LockStuffsResponse : Response {
    // The pieces whose lock state the server changed.
    std::optional<std::vector<std::string>> successUuidList;

    static constexpr auto JsonMembers() {
        return std::tuple_cat(
            Response::JsonMembers(),
            std::make_tuple(platform::JsonField("successUuidList", &LockStuffsResponse::successUuidList)));
    }
};

// "TearStuffsDown".
struct TearStuffsDownResponse : Response {
    std::optional<std::vector<std::string>> updateList;
    // What the dismantling yielded.
    std::optional<std::vector<ClientDataRecords::Stuff>> stuffs;

    static constexpr auto JsonMembers() {
        return std::tuple_cat(
            Response::JsonMembers(),
            std::make_tuple(platform::JsonField("updateList", &TearStuffsDownResponse::updateList),
                            platform::JsonField("stuffs", &TearStuffsDownResponse::stuffs)));
    }
};

// "UpgradeSkillByItem".
struct UpgradeSkillByItemResponse : Response {
    std::optional<std::vector<std::string>> updateList;

    static constexpr auto JsonMembers() {
        return std::tuple_cat(
            Response::JsonMembers(),
            std::make_tuple(platform::JsonField("updateList", &UpgradeSkillByItemResponse::updateList)));
    }
};

// "EatCards".
struct EatCardsResponse : Response {
    std::optional<std::vector<std::string>> updateList;

    static constexpr auto JsonMembers() {
        return std::tuple_cat(Response::JsonMembers(), std::make_tuple(platform::JsonField(
                                                           "updateList", &EatCardsResponse::updateList)));
    }
};

// "UpgradeEquipment", for enhancement and quality alike.
struct UpgradeEquipmentResponse : Response {
    std::optional<std::vector<std::string>> updateList;
    // A carried-out request may still report a step that did not take.
    bool upgradeSuccess = false;

    static constexpr auto JsonMembers() {
        return std::tuple_cat(
            Response::JsonMembers(),
            std::make_tuple(
                platform::JsonField("updateList", &UpgradeEquipmentResponse::updateList),
                platform::JsonField("upgradeSuccess", &UpgradeEquipmentResponse::upgradeSuccess)));
    }
};

// "UseItem".
struct UseItemResult : Response {
    std::optional<std::vector<std::string>> updateList;

    static constexpr auto JsonMembers() {
        return std::tuple_cat(Response::JsonMembers(),
                              std::make_tuple(platform::JsonField("updateList", &UseItemResult::updateList)));
    }
};

// "MakeStuffs".
struct MakeStuffsResponse : Response {
    std::optional<std::vector<std::string>> updateList;
    // What was made.
    std::optional<ClientDataRecords::Stuff> stuff;

    static constexpr auto JsonMembers() {
        return std::tuple_cat(
            Response::JsonMembers(),
            std::make_tuple(platform::JsonField("updateList", &MakeStuffsResponse::updateList),
                            platform::JsonField("stuff", &MakeStuffsResponse::stuff)));
    }
};

}  // namespace APIData
