/*
 * Keeps the weapon table, which the constructor fills from JSON text held in the program and a
 * load replaces as a whole. A load that fails leaves the present rows in place, while "" drops
 * them and leaves the table unset. Two lookups run the same search by id and differ in their
 * handling of id 0 and in whether a miss is logged.
 */
#include "game/data/tables/WeaponData.h"

#include <utility>

#include "platform/core/Log.h"
#include "platform/engine/Engine.h"

namespace {

// Read through the rows' own member list, as a loaded table is.
constexpr const char* kBuiltInRows = R"rows([
    {"id": 0, "type": 0, "name": "無武器", "rare": 1},
    {"id": 1001, "type": 1, "name": "紅大劍", "atlasName": "BLADE_01", "iconName": "ICON_BLADE_002_010",
     "prefabName": "BLADE_007", "sp": 100, "defRate": 0.7, "rare": 1},
    {"id": 2001, "type": 2, "name": "紅雙刃", "atlasName": "DAGGER_01", "iconName": "ICON_DAGGER_003_000",
     "prefabName": "DAGGER_004", "sp": 150, "defRate": 0.45, "rare": 1},
    {"id": 3001, "type": 3, "name": "槍盾", "atlasName": "LANCE_01", "iconName": "ICON_LANCE_002_014",
     "prefabName": "LANCE_003", "sp": 75, "defRate": 1.0, "rare": 1},
    {"id": 4001, "type": 4, "name": "仗", "atlasName": "SORCERY_01", "iconName": "ICON_SORCERY_004_000",
     "prefabName": "SORCERY_004", "sp": 100, "defRate": 0.45, "pskill1": 1001, "rare": 1},
    {"id": 5001, "type": 5, "name": "步銃", "atlasName": "CANNON_01", "iconName": "ICON_CANNON_004_000",
     "prefabName": "CANNON_004", "sp": 125, "defRate": 0.45, "rare": 1},
    {"id": 1002, "type": 1, "name": "紅大劍(SP)",
                     "atlasName" : "BLADE_01",
                     "iconName" : "ICON_BLADE_002_010",
                     "prefabName" : "BLADE_007",
                     "sp" : 10000000,
                     "defRate" : 0.7,
                     "rare" : 1
},
    {"id": 2002, "type": 2, "name": "紅雙刃(SP)", "atlasName": "DAGGER_01", "iconName": "ICON_DAGGER_003_000",
     "prefabName": "DAGGER_004", "sp": 10000000, "defRate": 0.45, "rare": 1},
    {"id": 3002, "type": 3, "name": "槍盾(SP)", "atlasName": "LANCE_01", "iconName": "ICON_LANCE_002_014",
     "prefabName": "LANCE_003", "sp": 10000000, "defRate": 1.0, "atkAlpha": 10, "rare": 1},
    {"id": 4002, "type": 4, "name": "仗(SP)", "atlasName": "SORCERY_01", "iconName": "ICON_SORCERY_004_000",
     "prefabName": "SORCERY_004", "sp": 10000000, "defRate": 0.45, "pskill1": 1001, "rare": 1},
    {"id": 5002, "type": 5, "name": "步銃(SP)", "atlasName": "CANNON_01", "iconName": "ICON_CANNON_004_000",
     "prefabName": "CANNON_004", "sp": 10000000, "defRate": 0.45, "rare": 1}
])rows";

}  // namespace

WeaponData::WeaponData() {
    // Takes the same path as a load, so the built-in text must satisfy the same reader. A
    // constructor has no status to return, so a failure is logged and the table stays unset, which
    // makes every lookup answer null.
    if (platform::Status read = TableRows::Replace(Table, kBuiltInRows); !read)
        platform::Log::Error("The built-in weapon rows do not read: " + read.error());
}

WeaponData& WeaponData::GetInstance() {
    return platform::Engine::Require().Single<WeaponData>();
}

platform::Status WeaponData::SetWeaponDataInfo(std::string_view json) {
    // Nothing is merged: a built-in weapon that the new text does not list is gone. Only the
    // constructor reads the built-in rows, so a later "" does not bring them back.
    return TableRows::Replace(Table, json);
}

const WeaponData::WeaponDataInfo* WeaponData::GetWeaponDataInfo(int id) const {
    // Stands before the search, so a row with id 0 is never returned from here even when the table
    // has one; Get does find it.
    if (id == 0) return nullptr;
    return TableRows::FirstOrWarn(
        Table, [id](const WeaponDataInfo& r) { return r.id == id; }, "Missing Weapon Infomation: ", id);
}

const WeaponData::WeaponDataInfo* WeaponData::Get(int id) const {
    // The pointer leads into the table's own list, so it must not be kept across a successful
    // load.
    return TableRows::First(Table, [id](const WeaponDataInfo& r) { return r.id == id; });
}
