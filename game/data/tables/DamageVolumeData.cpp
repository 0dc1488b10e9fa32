#include "game/data/tables/DamageVolumeData.h"

#include <utility>

#include "platform/engine/Engine.h"

DamageVolumeData::DamageVolumeDataInfo::DamageVolumeDataInfo(int id, int skillId, std::string prefabName,
                                                             bool isAttachPlayer, int targetTeam)
    : id(id),
      skillId(skillId),
      prefabName(std::move(prefabName)),
      isAttachPlayer(isAttachPlayer),
      targetTeam(targetTeam) {}

DamageVolumeData::DamageVolumeData() {
    using D = DamageVolumeDataInfo;
    Table = std::vector<D>{
        D(0, 0, "Small", true, 0),           D(1, 1, "BallM", true, 0),
        D(2, 2, "Blade_ChargeAtk", true, 0), D(3, 12, "Blade_Atk2", true, 0),
        D(4, 13, "Blade_Atk2", true, 0),     D(5, 10, "Blade_Atk2", true, 0),
        D(6, 10, "Blade_Atk2", true, 0),     D(7, 302, "Blade_Atk2", true, 0),
        D(8, 1009, "Blade_Atk2", true, 0),   D(9, 11, "Long", true, 0),
        D(10, 12, "BallM_Dragon", true, 0),  D(11, 13, "Long", true, 0),
        D(12, 200, "Mid", true, 0),          D(13, 201, "BallS", true, 0),
        D(14, 202, "Mid", true, 0),          D(15, 0, "Shot", true, 0),
        D(16, 0, "Bomb", false, 0),          D(300, 300, "Mid", true, 0),
        D(301, 301, "BallM", true, 0),       D(303, 303, "BallM", true, 0),
        D(304, 304, "Mid", true, 0),
    };
}

DamageVolumeData& DamageVolumeData::GetInstance() {
    return platform::Engine::Require().Single<DamageVolumeData>();
}

platform::Status DamageVolumeData::SetDamageVolumeDataInfo(std::string_view json) {
    return TableRows::Replace(Table, json);
}

const DamageVolumeData::DamageVolumeDataInfo* DamageVolumeData::GetDamageVolumeInfo(int id) const {
    return TableRows::FirstOrWarn(
        Table, [id](const DamageVolumeDataInfo& r) { return r.id == id; },
        "Missing Damage Volume Infomation: ", id);
}
