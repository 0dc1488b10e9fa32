/*
 * Turns a player's records into the flat avatar text. Build looks up what the chosen loadout wears
 * by uuid among the owned items, reads the matching table rows and writes texts into an ordered
 * map, which is turned into JSON at the end. Defaults are written first and overwritten where data
 * is found; a key keeps the place of its first write, so the order of the first writes is the
 * order of the text. The source is only read.
 */
#include "game/data/player/AvatarMap.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "game/data/tables/ArmorData.h"
#include "game/data/tables/PlayerLevelData.h"
#include "game/data/tables/SkillData.h"
#include "game/data/tables/WeaponData.h"
#include "platform/core/JsonRecord.h"
#include "platform/core/OrderedMap.h"

using Records = ClientDataRecords;

namespace {

struct Slot {
    int part;
    std::string_view key;
};
// The armour slots by body part, in the map's order.
constexpr std::array<Slot, 7> kArmorSlots = {{{1, "CB_Hat"},
                                              {2, "CB_Cloth"},
                                              {4, "CB_Leggings"},
                                              {8, "CB_Hands"},
                                              {16, "CB_Boots"},
                                              {32, "CB_Back"},
                                              {64, "CB_Extra"}}};
// In the order of the loadout's skill list: entry 0 is written under Q, entry 3 under R.
constexpr std::array<std::string_view, 4> kSkillKeys = {"Q", "W", "E", "R"};
constexpr int kCardSlots = 10;

// The first item with that uuid, or null when the list is absent or has none. The pointer leads
// into the caller's list and is valid only while that list is unchanged.
template <typename T>
const T* FindByUuid(const std::vector<T>* owned, const std::string& uuid) {
    if (!owned) return nullptr;
    auto it = std::find_if(owned->begin(), owned->end(), [&](const T& t) { return t.uuid == uuid; });
    return it == owned->end() ? nullptr : &*it;
}

// Stores numbers as texts too, so 130 is written as "130" in quotes. Setting a key again replaces
// its value but not its place.
class MapWriter {
public:
    void Set(std::string_view key, const std::string& value) { map_.Set(std::string(key), value); }
    void Set(std::string_view key, int value) { Set(key, std::to_string(value)); }
    // A slot key with its "_Enhancement" and "_Quality" keys.
    void SetPiece(std::string_view key, int id, int enhancement, int quality) {
        Set(key, id);
        Set(std::string(key) + "_Enhancement", enhancement);
        Set(std::string(key) + "_Quality", quality);
    }
    std::string Text() const { return platform::ToJsonText(map_); }

private:
    platform::OrderedMap<std::string> map_;
};

}  // namespace

std::string AvatarMap::Build(const Source& source, int level, bool withVoice) {
    // Empty records take the place of absent ones, so the code below can read their fields without
    // null tests.
    const Records::UserData noUser;
    const Records::AvatarData noLook;
    const Records::SuitSet nothingWorn;
    const Records::UserData& user = source.userdata ? *source.userdata : noUser;
    const Records::AvatarData& look = source.avatardata ? *source.avatardata : noLook;
    // The worn loadout; an index outside the list wears nothing.
    const Records::SuitSet* worn = &nothingWorn;
    // With two loadouts, 0 and 1 are taken; 2 and -1 keep the empty one.
    if (source.suitSet && source.wearingSuitSet >= 0 &&
        static_cast<size_t>(source.wearingSuitSet) < source.suitSet->size())
        worn = &(*source.suitSet)[static_cast<size_t>(source.wearingSuitSet)];

    MapWriter map;
    map.Set("CB_Name", user.name);
    map.Set("CB_Gender", static_cast<int>(look.gender));
    map.Set("CB_Exp", user.experience);
    map.Set("CB_RankPoint", user.rankPoint);

    // All 21 armour keys are placed before anything worn is looked at, so neither the loadout's
    // order nor a missing piece can move them.
    for (const Slot& slot : kArmorSlots)
        map.SetPiece(slot.key, 0, 0, 0);
    if (worn->armor) {
        // From uuid to owned piece, by its id to the table row, by the row's type to the slot.
        // When two pieces share a slot, the later one in the list wins.
        for (const std::string& uuid : *worn->armor) {
            const Records::Armor* piece = FindByUuid(source.armor, uuid);
            const ArmorData::ArmorDataInfo* row =
                piece ? ArmorData::GetInstance().GetArmorDataInfo(piece->id) : nullptr;
            if (!row) continue;
            auto slot = std::find_if(kArmorSlots.begin(), kArmorSlots.end(),
                                     [&](const Slot& s) { return s.part == row->type; });
            if (slot == kArmorSlots.end()) continue;  // hair, or a part the map has no slot for
            map.SetPiece(slot->key, piece->id, piece->enhancement, piece->quality);
        }
    }

    map.SetPiece("CB_Weapon", 0, 0, 0);
    map.Set("CB_MaxSP", 0);
    if (!worn->weapon.empty()) {
        if (const Records::Weapon* piece = FindByUuid(source.weapon, worn->weapon)) {
            map.SetPiece("CB_Weapon", piece->id, piece->enhancement, piece->quality);
            const WeaponData::WeaponDataInfo* row = WeaponData::GetInstance().GetWeaponDataInfo(piece->id);
            // Without a table row the weapon keeps its id, enhancement and quality; only this
            // value falls back to 0.
            map.Set("CB_MaxSP", row ? row->sp : 0);
        }
    }

    if (withVoice) map.Set("CB_Voice", look.voiceID);
    map.Set("CB_Hair", look.hairID);
    map.Set("CB_HairColor", look.hairColorID);
    map.Set("CB_Eyes", look.faceID);

    const PlayerLevelData::PlayerLevelDataInfo* levelRow =
        PlayerLevelData::GetInstance().GetPlayerLevelDataInfo(level);
    map.Set("CB_PlayerHP", levelRow ? levelRow->hp : 0);
    map.Set("CB_ATK", levelRow ? levelRow->atk : 0);

    auto cardKey = [](size_t n) { return "CB_Card" + std::to_string(n); };
    for (size_t n = 1; n <= kCardSlots; ++n) {
        map.Set(cardKey(n), 0);
        map.Set(cardKey(n) + "_Exp", 0);
    }
    if (worn->card) {
        // Past ten the pairs follow the tenth.
        for (size_t n = 1; n <= worn->card->size(); ++n) {
            // Keys count from 1 and the list from 0. An unknown uuid writes 0 and keeps its place,
            // so the cards after it do not move up.
            const Records::Card* card = FindByUuid(source.card, (*worn->card)[n - 1]);
            map.Set(cardKey(n), card ? card->id : 0);
            map.Set(cardKey(n) + "_Exp", card ? card->GetExperience() : 0);
        }
    }

    const std::vector<int>* skills = worn->skill ? &*worn->skill : nullptr;
    // Fewer than four skills count as none; those after the fourth are ignored.
    if (skills && skills->size() >= kSkillKeys.size()) {
        for (size_t i = 0; i < kSkillKeys.size(); ++i) {
            const int id = (*skills)[i];
            // 0 is an empty slot: there is no row to look up (nor a missing one to warn of).
            const SkillData::SkillDataInfo* row = id == 0 ? nullptr : SkillData::GetInstance().GetSkillInfo(id);
            // Writes the row's skillID, not the loadout's id: 41 with a row {41, 10001} gives
            // "10001". The owned skill below is matched by the loadout's id instead.
            map.Set("SkillID_" + std::string(kSkillKeys[i]), row ? row->skillID : -1);
            const Records::Skill* owned = nullptr;
            if (source.skill) {
                auto it = std::find_if(source.skill->begin(), source.skill->end(),
                                       [id](const Records::Skill& s) { return s.skillID == id; });
                if (it != source.skill->end()) owned = &*it;
            }
            map.Set("SkillLV_" + std::string(kSkillKeys[i]), owned ? owned->level : 1);
        }
    } else {
        // Here the four ids come before the four levels, while the branch above alternates them.
        // Joining the two loops would change the text.
        for (std::string_view key : kSkillKeys)
            map.Set("SkillID_" + std::string(key), -1);
        for (std::string_view key : kSkillKeys)
            map.Set("SkillLV_" + std::string(key), 1);
    }
    map.Set("SkillID_T", 999999);
    map.Set("SkillLV_T", 1);
    return map.Text();
}
