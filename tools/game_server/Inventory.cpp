/*
 * Changes one player's record in place and remembers which collections were changed. Has answers
 * whether an amount is there, Spend and Grant move amounts or pieces, and each change they make
 * marks its collection through Touch, from which UpdateList builds the reply's list. The Find
 * methods hand out pointers into the record's own lists, so a caller that writes through one calls
 * Touch itself and drops the pointer before a Grant or Remove alters that list.
 */
#include "tools/game_server/Inventory.h"

#include <algorithm>
#include <limits>

#include "game/server/api/CollectionName.h"
#include "tools/game_server/PlayerDataFunctions.h"

namespace {

using Collection = APIData::CollectionName;
using Records = ClientDataRecords;

// Balances stay within 32 bits whatever is granted.
int AddClamped(int balance, int64_t amount) {
    // Widened before adding, since the sum may not fit an int: 2000000000 + 2000000000 is
    // 4000000000 here and is then cut to 2147483647.
    const int64_t sum = static_cast<int64_t>(balance) + amount;
    return static_cast<int>(std::clamp<int64_t>(sum, 0, std::numeric_limits<int>::max()));
}

// The element's address, const when the list is, or null when no piece has the uuid.
template <typename List>
auto FindByUuid(List& list, const std::string& uuid) -> decltype(&*list.begin()) {
    auto it = std::find_if(list.begin(), list.end(), [&](const auto& piece) { return piece.uuid == uuid; });
    return it == list.end() ? nullptr : &*it;
}

}  // namespace

// Keeps references, so the three arguments must outlive the inventory. The lists are filled into
// the player's record itself, without marking them as changed. The loadouts may stay absent;
// IsWorn checks for that.
Inventory::Inventory(PlayerWorld& players, APIData::UserDataResponse& player, const Catalogue& catalogue)
    : players_(players), player_(player), catalogue_(catalogue) {
    // Every list exists, so the rules below never meet an absent one.
    if (!player_.currency) player_.currency.emplace();
    if (!player_.item) player_.item.emplace();
    if (!player_.weapon) player_.weapon.emplace();
    if (!player_.armor) player_.armor.emplace();
    if (!player_.card) player_.card.emplace();
    if (!player_.skill) player_.skill.emplace();
    if (!player_.userdata) player_.userdata.emplace();
}

// The first stack with the id counts as the whole amount, because Grant adds to a stack that
// exists instead of starting a second.
int Inventory::ItemAmount(int id) const {
    for (const Records::Item& item : *player_.item)
        if (item.id == id) return item.amount;
    return 0;
}

bool Inventory::Has(Kind kind, int id, int64_t amount) const {
    // Without this a negative amount would pass each comparison below.
    if (amount < 0) return false;
    const Records::Currency& money = *player_.currency;
    switch (kind) {
        case Kind::Gold:
            return money.gold >= amount;
        case Kind::Gem:
            // Summed in 64 bits, as two large int balances together can pass the int range.
            return static_cast<int64_t>(money.gem) + money.freeGem >= amount;
        case Kind::Item:
            return ItemAmount(id) >= amount;
        default:
            return false;
    }
}

void Inventory::Spend(Kind kind, int id, int64_t amount) {
    // Asks Has again, so an amount that is not covered changes nothing, and silently: callers ask
    // Has first to be able to refuse. It also makes the narrowing casts below fit. Spending 0
    // marks no collection.
    if (!Has(kind, id, amount) || amount == 0) return;
    Records::Currency& money = *player_.currency;
    if (kind == Kind::Gold) {
        money.gold -= static_cast<int>(amount);
        Touch(Collection::CURRENCY);
    } else if (kind == Kind::Gem) {
        // With 30 free and 100 paid gems, spending 50 takes 30 free ones and leaves 0 free and 80
        // paid.
        const int fromFree = static_cast<int>(std::min<int64_t>(money.freeGem, amount));
        money.freeGem -= fromFree;
        money.gem -= static_cast<int>(amount - fromFree);
        Touch(Collection::CURRENCY);
    } else if (kind == Kind::Item) {
        auto& items = *player_.item;
        for (Records::Item& item : items)
            if (item.id == id) item.amount -= static_cast<int>(amount);
        std::erase_if(items, [](const Records::Item& item) { return item.amount <= 0; });
        Touch(Collection::ITEM);
    }
}

std::vector<Inventory::Stuff> Inventory::Grant(Kind kind, int id, int amount) {
    std::vector<Stuff> granted;
    if (amount <= 0) return granted;
    // Pieces do not stack: an amount of 3 makes three entries, each with a uuid of its own, and
    // marks the collection once.
    auto piece = [&](auto& list, const char* collection, const char* name) {
        for (int i = 0; i < amount; ++i) {
            typename std::remove_reference_t<decltype(list)>::value_type made;
            made.uuid = players_.NewUuid(player_.UID, name);
            made.id = id;
            list.push_back(made);
            granted.push_back(Stuff{made.uuid, id, 1});
        }
        Touch(collection);
    };
    switch (kind) {
        case Kind::Gold:
            player_.currency->gold = AddClamped(player_.currency->gold, amount);
            Touch(Collection::CURRENCY);
            break;
        case Kind::Gem:
            // Granted gems join the paid balance, which Spend draws on last.
            player_.currency->gem = AddClamped(player_.currency->gem, amount);
            Touch(Collection::CURRENCY);
            break;
        case Kind::Item: {
            if (!catalogue_.Item(id)) break;
            auto& items = *player_.item;
            auto stack =
                std::find_if(items.begin(), items.end(), [&](const auto& item) { return item.id == id; });
            if (stack == items.end()) {
                items.emplace_back();
                // Adding an element can move the list, so the iterator is taken anew.
                stack = items.end() - 1;
                stack->id = id;
            }
            stack->amount = AddClamped(stack->amount, amount);
            granted.push_back(Stuff{"", id, amount});
            Touch(Collection::ITEM);
            break;
        }
        case Kind::Weapon:
            if (catalogue_.Weapon(id)) piece(*player_.weapon, Collection::WEAPON, "weapon");
            break;
        case Kind::Armor:
            if (catalogue_.Armor(id)) piece(*player_.armor, Collection::ARMOR, "armor");
            break;
        case Kind::Card:
            if (catalogue_.Card(id)) piece(*player_.card, Collection::CARD, "card");
            break;
        case Kind::Skill:
            // A skill is learnt once, at level 1, whatever the amount; a known one keeps its
            // level.
            if (catalogue_.Skill(id) && !FindSkill(id)) {
                Records::Skill skill;
                skill.skillID = id;
                skill.level = 1;
                player_.skill->push_back(skill);
                granted.push_back(Stuff{"", id, 1});
                Touch(Collection::SKILL);
            }
            break;
        case Kind::None:
            break;
    }
    return granted;
}

// Weapons are searched before armour. The kind is written only on a hit, so a caller must not read
// it after null.
ClientDataRecords::OwnedEquipment* Inventory::FindEquipment(const std::string& uuid, Kind* kind) {
    if (auto* weapon = FindByUuid(*player_.weapon, uuid)) {
        if (kind) *kind = Kind::Weapon;
        return weapon;
    }
    if (auto* armor = FindByUuid(*player_.armor, uuid)) {
        if (kind) *kind = Kind::Armor;
        return armor;
    }
    return nullptr;
}

ClientDataRecords::Card* Inventory::FindCard(const std::string& uuid) {
    return FindByUuid(*player_.card, uuid);
}

ClientDataRecords::Skill* Inventory::FindSkill(int skillID) {
    auto& skills = *player_.skill;
    auto it = std::find_if(skills.begin(), skills.end(), [&](const auto& s) { return s.skillID == skillID; });
    return it == skills.end() ? nullptr : &*it;
}

bool Inventory::IsWorn(const std::string& uuid) const {
    // An empty uuid must not match a loadout whose weapon is left empty.
    if (!player_.suitSet || uuid.empty()) return false;
    auto names = [&](const std::optional<std::vector<std::string>>& list) {
        return list && std::find(list->begin(), list->end(), uuid) != list->end();
    };
    return std::any_of(player_.suitSet->begin(), player_.suitSet->end(), [&](const Records::SuitSet& suit) {
        return suit.weapon == uuid || names(suit.armor) || names(suit.card);
    });
}

// Loadouts are neither asked nor changed, so a caller that must spare worn pieces asks IsWorn
// first.
bool Inventory::Remove(const std::string& uuid) {
    auto take = [&](auto& list, const char* collection) {
        const auto before = list.size();
        std::erase_if(list, [&](const auto& piece) { return piece.uuid == uuid; });
        if (list.size() == before) return false;
        Touch(collection);
        return true;
    };
    // Stops at the first list that held the piece, so just that collection is marked.
    return take(*player_.weapon, Collection::WEAPON) || take(*player_.armor, Collection::ARMOR) ||
           take(*player_.card, Collection::CARD);
}

std::vector<std::string> Inventory::UpdateList() const {
    std::vector<std::string> list;
    for (const char* name : Collection::All)
        if (touched_.contains(name)) list.push_back(name);
    return list;
}
