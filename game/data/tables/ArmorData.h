#pragma once
// Armour pieces ("Armor.json"). Until the first load the table holds built-in rows: the empty piece and
// eight sets of five parts.
#include <cstdint>
#include <string>
#include <string_view>

#include "game/data/tables/SerialDataInfo.h"
#include "game/data/tables/TableRows.h"

class ArmorData {
public:
    class ArmorDataInfo : public SerialDataInfo {
    public:
        // The body part, an avatar part flag: HAT 1, CLOTH 2, LEGGINGS 4, HANDS 8, BOOTS 16.
        int type = 0;
        // Which avatars may wear it; 2 = both.
        uint8_t gender = 0;
        std::string name;
        std::string prefabName;
        int qualityMax = 0;
        int hp = 0;
        int def = 0;
        int defAlpha = 0;
        int defBeta = 0;
        int defGamma = 0;
        int toughness = 0;
        int pskill1 = 0;
        int pskill2 = 0;
        int pskill3 = 0;
        std::string atlasName;
        std::string iconName;
        std::string texPrefix;
        int rare = 0;

        static constexpr auto JsonMembers() {
            using R = ArmorDataInfo;
            return JsonMembersWith(
                platform::JsonField("type", &R::type), platform::JsonField("gender", &R::gender),
                platform::JsonField("name", &R::name), platform::JsonField("prefabName", &R::prefabName),
                platform::JsonField("qualityMax", &R::qualityMax), platform::JsonField("hp", &R::hp),
                platform::JsonField("def", &R::def), platform::JsonField("defAlpha", &R::defAlpha),
                platform::JsonField("defBeta", &R::defBeta), platform::JsonField("defGamma", &R::defGamma),
                platform::JsonField("toughness", &R::toughness), platform::JsonField("pskill1", &R::pskill1),
                platform::JsonField("pskill2", &R::pskill2), platform::JsonField("pskill3", &R::pskill3),
                platform::JsonField("atlasName", &R::atlasName),
                platform::JsonField("iconName", &R::iconName),
                platform::JsonField("texPrefix", &R::texPrefix), platform::JsonField("rare", &R::rare));
        }
    };

    // Made with the built-in rows.
    ArmorData();
    static ArmorData& GetInstance();

    platform::Status SetArmorDataInfo(std::string_view json);
    // Id 0 answers nothing at once, without a warning.
    const ArmorDataInfo* GetArmorDataInfo(int id) const;
    // Never warns; id 0 finds the built-in row 0 while the built-in rows are in place.
    const ArmorDataInfo* Get(int id) const;
    const TableList<ArmorDataInfo>& GetTable() const { return Table; }

private:
    TableList<ArmorDataInfo> Table;
};
