// The local player's room-member properties, computed from the avatar map and the equipment tables.
#include <charconv>

#include "game/data/player/ClientData.h"
#include "game/data/tables/ArmorData.h"
#include "game/realtime/PlayerPropertyParts.h"
#include "game/realtime/RelayManager.h"
#include "platform/core/Log.h"
#include "platform/multiplayer/MultiplayerClient.h"

namespace {

using platform::Json;

// Each name serves twice: with "CB_" in front as the avatar map key, and bare as the published
// property.
constexpr const char* kArmorSlots[] = {"Hat", "Cloth", "Leggings", "Hands", "Boots", "Back", "Extra"};
constexpr const char* kSkillSlots[] = {"Q", "W", "E", "R", "T"};

// The avatar map's values as whole numbers; an absent key or a text that is not one reads 0.
class AvatarMap {
public:
    explicit AvatarMap(const std::string& text) {
        auto parsed = platform::ParseJson(text);
        if (parsed && parsed->is_object())
            json_ = std::move(*parsed);
        else
            platform::Log::Warning("[RelayManager] The avatar map cannot be read; its values count 0");
    }
    // Accepts a JSON integer or a text that is a whole number from end to end: "12" gives 12 and
    // "-3" gives -3, while "12a", "", 2.5 and a text too large for int give 0.
    int Int(const std::string& key) const {
        auto it = json_.find(key);
        if (it == json_.end()) return 0;
        if (it->is_number_integer()) return it->get<int>();
        if (!it->is_string()) return 0;
        const std::string& text = it->get_ref<const std::string&>();
        int value = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        return ec == std::errc() && end == text.data() + text.size() ? value : 0;
    }

private:
    Json json_ = Json::object();
};

}  // namespace

// Builds the whole table first and publishes it in one call. Weapon, armor and cards are added up
// in that order, which also fixes the order of the ids in "PSkill". It reads the avatar map anew
// each time, so a changed outfit reaches the other players only when this runs again.
void RelayManager::SetPlayerInfo() {
    ClientData& data = ClientData::instance();
    Json table = Json::object();
    table["UID"] = data.UID;
    table["Team"] = 0;
    table["Level"] = data.userdata ? data.userdata->level() : 0;
    table["RankLevel"] = data.userdata ? data.userdata->rankLevel() : 0;

    const AvatarMap map(data.GetAvatarJson());
    // Only a base: the armor loop adds to it, so it must not be published before that loop is
    // done.
    int hp = map.Int("CB_PlayerHP");
    const int attack = map.Int("CB_ATK");
    // Weapon, seven armor slots and ten cards give at most 3 + 21 + 30 = 54 ids, which fits the 60
    // places; more sources could overrun them, and Add drops the surplus silently.
    PassiveSlots passives;

    ArmorData& armorTable = ArmorData::GetInstance();
    // Filled from table rows, so an id the armor table does not know is published as 0.
    int slotIds[std::size(kArmorSlots)] = {};
    for (size_t i = 0; i < std::size(kArmorSlots); ++i)
        if (const auto* row = armorTable.GetArmorDataInfo(map.Int(std::string("CB_") + kArmorSlots[i])))
            slotIds[i] = row->id;

    ClientData::Weapon weapon;
    weapon.id = map.Int("CB_Weapon");
    weapon.enhancement = map.Int("CB_Weapon_Enhancement");
    weapon.quality = map.Int("CB_Weapon_Quality");
    int sp = 0, atkAlpha = 0, atkBeta = 0, atkGamma = 0;
    // Without a weapon these values stay 0, yet its prefab name, move speed and type are still
    // asked for and published below.
    if (weapon.id != 0) {
        sp = weapon.GetSP();
        atkAlpha = weapon.GetAtkAlpha();
        atkBeta = weapon.GetAtkBeta();
        atkGamma = weapon.GetAtkGamma();
        passives.Add(weapon.GetPassiveSkill1());
        passives.Add(weapon.GetPassiveSkill2());
        passives.Add(weapon.GetPassiveSkill3());
    }

    int def = 0, defAlpha = 0, defBeta = 0, defGamma = 0, toughness = 0;
    for (const char* slot : kArmorSlots) {
        ClientData::Armor armor;
        const std::string key = std::string("CB_") + slot;
        armor.id = map.Int(key);
        // Enhancement and quality are set before the getters are called, since those take their
        // values from the armor object.
        armor.enhancement = map.Int(key + "_Enhancement");
        armor.quality = map.Int(key + "_Quality");
        if (armor.id == 0) continue;
        passives.Add(armor.GetPassiveSkill1());
        passives.Add(armor.GetPassiveSkill2());
        passives.Add(armor.GetPassiveSkill3());
        def += armor.GetDef();
        defAlpha += armor.GetDefAlpha();
        defBeta += armor.GetDefBeta();
        defGamma += armor.GetDefGamma();
        toughness += armor.GetToughness();
        hp += armor.GetHP();
    }

    // Card keys count from 1, "CB_Card1" to "CB_Card10", and empty places are skipped without
    // ending the loop. Cards add to the alpha, beta and gamma values and to the passives, but not
    // to hp, def or toughness.
    for (int k = 1; k <= 10; ++k) {
        ClientData::Card card;
        const std::string key = "CB_Card" + std::to_string(k);
        card.id = map.Int(key);
        card.SetExperience(map.Int(key + "_Exp"));
        if (card.id <= 0) continue;
        atkAlpha += card.GetAtkAlpha();
        atkBeta += card.GetAtkBeta();
        atkGamma += card.GetAtkGamma();
        defAlpha += card.GetDefAlpha();
        defBeta += card.GetDefBeta();
        defGamma += card.GetDefGamma();
        passives.Add(card.GetPassiveSkill1());
        passives.Add(card.GetPassiveSkill2());
        passives.Add(card.GetPassiveSkill3());
    }

    table["CB_MaxHP"] = hp;
    for (size_t i = 0; i < std::size(kArmorSlots); ++i)
        table[kArmorSlots[i]] = slotIds[i];
    for (const char* look : {"Gender", "Voice", "Hair", "HairColor", "Eyes"})
        table[look] = map.Int(std::string("CB_") + look);
    table["CB_MaxSP"] = sp;
    // Taken from the map as it is; weapon and cards raise only the alpha, beta and gamma values.
    table["Arena_Atk"] = attack;
    table["Arena_AtkAlpha"] = atkAlpha;
    table["Arena_AtkBeta"] = atkBeta;
    table["Arena_AtkGamma"] = atkGamma;
    table["Arena_Def"] = def;
    table["Arena_DefAlpha"] = defAlpha;
    table["Arena_DefBeta"] = defBeta;
    table["Arena_DefGamma"] = defGamma;
    table["Weapon"] = weapon.GetPrefabName();

    platform::Log::Info(
        AttributeLine({attack, atkAlpha, atkBeta, atkGamma, def, defAlpha, defBeta, defGamma}));

    // Skill ids and levels keep their map names. An absent one is published as 0 rather than left
    // out, because the lobby avatar stops copying at the first property that is missing or not an
    // integer.
    for (const char* slot : kSkillSlots)
        table[std::string("SkillID_") + slot] = map.Int(std::string("SkillID_") + slot);
    for (const char* slot : kSkillSlots)
        table[std::string("SkillLV_") + slot] = map.Int(std::string("SkillLV_") + slot);
    table["MoveSpeed"] = weapon.GetMoveSpeed();
    table["Toughness"] = toughness;
    table["PSkill"] = passives.ToJson();
    table["Class"] = weapon.GetType();
    // Published as false on each run, so calling this again takes back a ready state set before.
    table["Ready"] = false;
    platform::net::MultiplayerClient::Get().SetLocalPlayerProperties(table);
}
