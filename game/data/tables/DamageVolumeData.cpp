/*
 * Serves damage volumes by id from a table that is usable before any data is loaded. The
 * constructor reads the built-in rows with the same TableRows::Replace that
 * SetDamageVolumeDataInfo uses, so both sources follow the same member list, and a load leaves
 * none of the built-in rows behind. GetDamageVolumeInfo then searches whatever rows are in place.
 */
#include "game/data/tables/DamageVolumeData.h"

#include "platform/core/Log.h"
#include "platform/engine/Engine.h"

namespace {

// Read through the rows' own member list, as a loaded table is; absent members keep the row defaults.
constexpr const char* kBuiltInRows = R"rows([
    {"id": 0, "skillId": 0, "prefabName": "Small", "isAttachPlayer": true, "targetTeam": 0},
    {"id": 1, "skillId": 1, "prefabName": "BallM", "isAttachPlayer": true, "targetTeam": 0},
    {"id": 2, "skillId": 2, "prefabName": "Blade_ChargeAtk", "isAttachPlayer": true, "targetTeam": 0},
    {"id": 3, "skillId": 12, "prefabName": "Blade_Atk2", "isAttachPlayer": true, "targetTeam": 0},
    {"id": 4, "skillId": 13, "prefabName": "Blade_Atk2", "isAttachPlayer": true, "targetTeam": 0},
    {"id": 5, "skillId": 10, "prefabName": "Blade_Atk2", "isAttachPlayer": true, "targetTeam": 0},
    {"id": 6, "skillId": 10, "prefabName": "Blade_Atk2", "isAttachPlayer": true, "targetTeam": 0},
    {"id": 7, "skillId": 302, "prefabName": "Blade_Atk2", "isAttachPlayer": true, "targetTeam": 0},
    {"id": 8, "skillId": 1009, "prefabName": "Blade_Atk2", "isAttachPlayer": true, "targetTeam": 0},
    {"id": 9, "skillId": 11, "prefabName": "Long", "isAttachPlayer": true, "targetTeam": 0},
    {"id": 10, "skillId": 12, "prefabName": "BallM_Dragon", "isAttachPlayer": true, "targetTeam": 0},
    {"id": 11, "skillId": 13, "prefabName": "Long", "isAttachPlayer": true, "targetTeam": 0},
    {"id": 12, "skillId": 200, "prefabName": "Mid", "isAttachPlayer": true, "targetTeam": 0},
    {"id": 13, "skillId": 201, "prefabName": "BallS", "isAttachPlayer": true, "targetTeam": 0},
    {"id": 14, "skillId": 202, "prefabName": "Mid", "isAttachPlayer": true, "targetTeam": 0},
    {"id": 15, "skillId": 0, "prefabName": "Shot", "isAttachPlayer": true, "targetTeam": 0},
    {"id": 16, "skillId": 0, "prefabName": "Bomb", "isAttachPlayer": false, "targetTeam": 0},
    {"id": 300, "skillId": 300, "prefabName": "Mid", "isAttachPlayer": true, "targetTeam": 0},
    {"id": 301, "skillId": 301, "prefabName": "BallM", "isAttachPlayer": true, "targetTeam": 0},
    {"id": 303, "skillId": 303, "prefabName": "BallM", "isAttachPlayer": true, "targetTeam": 0},
    {"id": 304, "skillId": 304, "prefabName": "Mid", "isAttachPlayer": true, "targetTeam": 0}
])rows";

}  // namespace

DamageVolumeData::DamageVolumeData() {
    // A failed read is logged and does not stop construction. A row that leaves out
    // isDetectActorState gets true from the row class, which is how the built-in rows come to have
    // it.
    if (platform::Status read = TableRows::Replace(Table, kBuiltInRows); !read)
        platform::Log::Error("The built-in damage volumes do not read: " + read.error());
}

DamageVolumeData& DamageVolumeData::GetInstance() {
    return platform::Engine::Require().Single<DamageVolumeData>();
}

platform::Status DamageVolumeData::SetDamageVolumeDataInfo(std::string_view json) {
    // After a load of rows 40 and 41 alone, a lookup of built-in volume 0 fails.
    return TableRows::Replace(Table, json);
}

const DamageVolumeData::DamageVolumeDataInfo* DamageVolumeData::GetDamageVolumeInfo(int id) const {
    // The match is on id, not skillId, because a skill can own several volumes: built-in volumes 5
    // and 6 both name skill 10. Asking for 302 among the built-in rows finds nothing although
    // volume 7 has that skill id, so the caller gets null and a warning.
    return TableRows::FirstOrWarn(
        Table, [id](const DamageVolumeDataInfo& r) { return r.id == id; },
        "Missing Damage Volume Infomation: ", id);
}
