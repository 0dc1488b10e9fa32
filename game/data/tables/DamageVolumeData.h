#pragma once
// Hit volumes ("DamageVolume.json") that skill steps create. Until the first load the table holds 21
// built-in volumes.
#include <string>
#include <string_view>

#include "game/data/tables/TableRows.h"

class DamageVolumeData {
public:
    class DamageVolumeDataInfo {
    public:
        int id = 0;
        int skillId = 0;
        // The volume's template in the pack "damagevolume".
        std::string prefabName;
        // The volume follows the fighter.
        bool isAttachPlayer = false;
        // The volume is tied to the caster's action state.
        bool isDetectActorState = true;
        // 0 enemies, 1 allies except the caster, 2 allies including the caster, 3 the caster alone.
        int targetTeam = 0;

        static constexpr auto JsonMembers() {
            using R = DamageVolumeDataInfo;
            return std::make_tuple(platform::JsonField("id", &R::id),
                                   platform::JsonField("skillId", &R::skillId),
                                   platform::JsonField("prefabName", &R::prefabName),
                                   platform::JsonField("isAttachPlayer", &R::isAttachPlayer),
                                   platform::JsonField("isDetectActorState", &R::isDetectActorState),
                                   platform::JsonField("targetTeam", &R::targetTeam));
        }
    };

    // Made with the built-in volumes.
    DamageVolumeData();
    static DamageVolumeData& GetInstance();

    platform::Status SetDamageVolumeDataInfo(std::string_view json);
    const DamageVolumeDataInfo* GetDamageVolumeInfo(int id) const;

private:
    TableList<DamageVolumeDataInfo> Table;
};
