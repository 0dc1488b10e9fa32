#pragma once
// The weapon quality-up window (the armour twin is ArmorQualityUp; what they hold and do alike is
// QualityUpWindow): its own fields are the weapon views and the target's record, its confirm question
// "AskWeaponQualityUp".
//
//   window->Open(weapon.uuid, [](WeaponQualityUp*) { /* the opener draws the piece again */ });
//   WeaponQualityUp::GetMaterialCount("10000001");   // slots holding that item
#include <optional>
#include <tuple>

#include "game/data/player/ClientDataRecords.h"
#include "game/screens/equipment/QualityUpWindow.h"
#include "game/screens/equipment/WeaponObject.h"

namespace platform {
class OperationTable;
}  // namespace platform

class WeaponQualityUp : public QualityUpWindow<WeaponQualityUp> {
public:
    platform::Handle<WeaponObject> targetWeaponObject;
    platform::Handle<WeaponObject> originWeapon;
    platform::Handle<WeaponObject> newWeapon;
    // The target as the player's cache held it at the last Open; none when the uuid is not the player's.
    std::optional<ClientDataRecords::Weapon> targetWeaponData;
    static constexpr auto CopyMembers() {
        using W = WeaponQualityUp;
        return std::tuple_cat(
            QualityUpWindow::CopyMembers(),
            platform::CopyRemapped(&W::targetWeaponObject, &W::originWeapon, &W::newWeapon));
    }

    void AskWeaponQualityUp();

    static void DeclareOperations(platform::OperationTable& ops);
};

extern template class QualityUpWindow<WeaponQualityUp>;
