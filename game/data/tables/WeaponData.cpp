#include "game/data/tables/WeaponData.h"

#include <utility>

#include "platform/engine/Engine.h"

WeaponData::WeaponDataInfo::WeaponDataInfo(int id, uint8_t type, std::string name, std::string atlasName,
                                           std::string iconName, std::string prefabName, int sp,
                                           float defRate, int atkAlpha, int atkBeta, int atkGamma,
                                           int pskill1, int pskill2, int pskill3, int rare)
    : type(type),
      name(std::move(name)),
      atlasName(std::move(atlasName)),
      iconName(std::move(iconName)),
      prefabName(std::move(prefabName)),
      sp(sp),
      defRate(defRate),
      atkAlpha(atkAlpha),
      atkBeta(atkBeta),
      atkGamma(atkGamma),
      pskill1(pskill1),
      pskill2(pskill2),
      pskill3(pskill3),
      rare(rare) {
    this->id = id;
}

WeaponData::WeaponData() {
    using W = WeaponDataInfo;
    Table = std::vector<W>{
        W(0, 0, "無武器", "", "", "", 0, 0.0f, 0, 0, 0, 0, 0, 0, 1),
        W(1001, 1, "紅大劍", "BLADE_01", "ICON_BLADE_002_010", "BLADE_007", 100, 0.7f, 0, 0, 0, 0, 0, 0, 1),
        W(2001, 2, "紅雙刃", "DAGGER_01", "ICON_DAGGER_003_000", "DAGGER_004", 150, 0.45f, 0, 0, 0, 0, 0, 0,
          1),
        W(3001, 3, "槍盾", "LANCE_01", "ICON_LANCE_002_014", "LANCE_003", 75, 1.0f, 0, 0, 0, 0, 0, 0, 1),
        W(4001, 4, "仗", "SORCERY_01", "ICON_SORCERY_004_000", "SORCERY_004", 100, 0.45f, 0, 0, 0, 1001, 0, 0,
          1),
        W(5001, 5, "步銃", "CANNON_01", "ICON_CANNON_004_000", "CANNON_004", 125, 0.45f, 0, 0, 0, 0, 0, 0, 1),
        W(1002, 1, "紅大劍(SP)", "BLADE_01", "ICON_BLADE_002_010", "BLADE_007", 10000000, 0.7f, 0, 0, 0, 0, 0,
          0, 1),
        W(2002, 2, "紅雙刃(SP)", "DAGGER_01", "ICON_DAGGER_003_000", "DAGGER_004", 10000000, 0.45f, 0, 0, 0,
          0, 0, 0, 1),
        W(3002, 3, "槍盾(SP)", "LANCE_01", "ICON_LANCE_002_014", "LANCE_003", 10000000, 1.0f, 10, 0, 0, 0, 0,
          0, 1),
        W(4002, 4, "仗(SP)", "SORCERY_01", "ICON_SORCERY_004_000", "SORCERY_004", 10000000, 0.45f, 0, 0, 0,
          1001, 0, 0, 1),
        W(5002, 5, "步銃(SP)", "CANNON_01", "ICON_CANNON_004_000", "CANNON_004", 10000000, 0.45f, 0, 0, 0, 0,
          0, 0, 1),
    };
}

WeaponData& WeaponData::GetInstance() {
    return platform::Engine::Require().Single<WeaponData>();
}

platform::Status WeaponData::SetWeaponDataInfo(std::string_view json) {
    return TableRows::Replace(Table, json);
}

const WeaponData::WeaponDataInfo* WeaponData::GetWeaponDataInfo(int id) const {
    if (id == 0) return nullptr;
    return TableRows::FirstOrWarn(
        Table, [id](const WeaponDataInfo& r) { return r.id == id; }, "Missing Weapon Infomation: ", id);
}

const WeaponData::WeaponDataInfo* WeaponData::Get(int id) const {
    return TableRows::First(Table, [id](const WeaponDataInfo& r) { return r.id == id; });
}
