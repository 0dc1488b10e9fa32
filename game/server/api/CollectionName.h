#pragma once
// The names of the parts of the player's data, as sent in every "collectionList" and received in every
// "updateList".
#include <array>

namespace APIData {

struct CollectionName {
    static constexpr const char* USER_DATA = "UserData";
    static constexpr const char* AVATAR_DATA = "AvatarData";
    static constexpr const char* CURRENCY = "Currency";
    static constexpr const char* ITEM = "Item";
    static constexpr const char* CARD = "Card";
    static constexpr const char* ARMOR = "Armor";
    static constexpr const char* WEAPON = "Weapon";
    static constexpr const char* SKILL = "Skill";
    // The loadouts together with the index of the worn one.
    static constexpr const char* SUIT_SET = "SuitSet";

    static constexpr std::array<const char*, 9> All = {USER_DATA, AVATAR_DATA, CURRENCY, ITEM,    CARD,
                                                       ARMOR,     WEAPON,      SKILL,    SUIT_SET};
};

}  // namespace APIData
