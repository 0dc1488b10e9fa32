#pragma once
// Weapons ("Weapon.json"). Until the first load the table holds built-in rows, so that a client without
// master data still finds the starting weapons.
#include <cstdint>
#include <string>
#include <string_view>

#include "game/data/tables/SerialDataInfo.h"
#include "game/data/tables/TableRows.h"

class WeaponData {
public:
    class WeaponDataInfo : public SerialDataInfo {
    public:
        // NONE 0, BLADE 1, DAGGER 2, LANCE 3, SINGER 4, FIREARM 5.
        uint8_t type = 0;
        std::string name;
        std::string atlasName;
        std::string iconName;
        std::string prefabName;
        int qualityMax = 0;
        int sp = 0;
        int moveSpeed = 0;
        float defRate = 0;
        int atkAlpha = 0;
        int atkBeta = 0;
        int atkGamma = 0;
        // Passive ids, 0 for none.
        int pskill1 = 0;
        int pskill2 = 0;
        int pskill3 = 0;
        int rare = 0;

        static constexpr auto JsonMembers() {
            using R = WeaponDataInfo;
            return JsonMembersWith(
                platform::JsonField("type", &R::type), platform::JsonField("name", &R::name),
                platform::JsonField("atlasName", &R::atlasName),
                platform::JsonField("iconName", &R::iconName),
                platform::JsonField("prefabName", &R::prefabName),
                platform::JsonField("qualityMax", &R::qualityMax), platform::JsonField("sp", &R::sp),
                platform::JsonField("moveSpeed", &R::moveSpeed), platform::JsonField("defRate", &R::defRate),
                platform::JsonField("atkAlpha", &R::atkAlpha), platform::JsonField("atkBeta", &R::atkBeta),
                platform::JsonField("atkGamma", &R::atkGamma), platform::JsonField("pskill1", &R::pskill1),
                platform::JsonField("pskill2", &R::pskill2), platform::JsonField("pskill3", &R::pskill3),
                platform::JsonField("rare", &R::rare));
        }
    };

    // Made with the built-in rows.
    WeaponData();
    static WeaponData& GetInstance();

    platform::Status SetWeaponDataInfo(std::string_view json);
    // Id 0 answers nothing at once, without a warning.
    const WeaponDataInfo* GetWeaponDataInfo(int id) const;
    // Never warns; id 0 finds the built-in row 0 while the built-in rows are in place.
    const WeaponDataInfo* Get(int id) const;
    const TableList<WeaponDataInfo>& GetTable() const { return Table; }

private:
    TableList<WeaponDataInfo> Table;
};
