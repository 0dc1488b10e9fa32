#pragma once
// One player's owned things as the stand-in server changes them: amounts to check and spend, things to
// grant (new pieces get fresh uuids), owned pieces to find or take away, and the names of the
// collections changed so far, which become the reply's "updateList".
//
//   Inventory inventory(players, *player, catalogue);
//   if (!inventory.Has(Catalogue::Kind::Gold, 0, 300)) return Refusal(kNotEnough, "not enough gold");
//   inventory.Spend(Catalogue::Kind::Gold, 0, 300);
//   auto granted = inventory.Grant(Catalogue::Kind::Weapon, 1000002, 1);
//   reply["updateList"] = inventory.UpdateList();
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "game/server/api/PlayerRecords.h"
#include "tools/game_server/Catalogue.h"

class PlayerWorld;

class Inventory {
public:
    using Kind = Catalogue::Kind;
    using Stuff = ClientDataRecords::Stuff;

    Inventory(PlayerWorld& players, APIData::UserDataResponse& player, const Catalogue& catalogue);

    // Gold, gems (free ones count too) or items of that id; false for the other kinds and for a negative
    // amount.
    bool Has(Kind kind, int id, int64_t amount) const;
    // Takes what Has allowed: free gems before paid ones, item stacks left at 0 are dropped.
    void Spend(Kind kind, int id, int64_t amount);
    // Adds the things and answers what was granted: one stuff per new piece, one per item stack, none
    // for currency or a skill already learnt. Unknown ids grant nothing.
    std::vector<Stuff> Grant(Kind kind, int id, int amount);
    int ItemAmount(int id) const;

    ClientDataRecords::OwnedEquipment* FindEquipment(const std::string& uuid, Kind* kind = nullptr);
    ClientDataRecords::Card* FindCard(const std::string& uuid);
    ClientDataRecords::Skill* FindSkill(int skillID);
    // Any loadout names it.
    bool IsWorn(const std::string& uuid) const;
    // Takes an owned weapon, armour piece or card away; false when there is none with that uuid.
    bool Remove(const std::string& uuid);

    // Marks a collection as changed, for changes made on the record directly.
    void Touch(const char* collection) { touched_.insert(collection); }
    // The changed collections in the fixed order of the collection names.
    std::vector<std::string> UpdateList() const;

    APIData::UserDataResponse& Player() { return player_; }

private:
    PlayerWorld& players_;
    APIData::UserDataResponse& player_;
    const Catalogue& catalogue_;
    std::set<std::string> touched_;
};
