#pragma once
// The armour quality-up window (the weapon twin is WeaponQualityUp; what they hold and do alike is
// QualityUpWindow): its own fields are the armour views and the target's record, its confirm question
// "AskArmorQualityUp".
//
//   window->Open(armor.uuid, [](ArmorQualityUp*) { /* the opener draws the piece again */ });
//   ArmorQualityUp::GetMaterialCount("10000001");   // slots holding that item
#include <optional>
#include <tuple>

#include "game/data/player/ClientDataRecords.h"
#include "game/screens/equipment/ArmorObject.h"
#include "game/screens/equipment/QualityUpWindow.h"

namespace platform {
class OperationTable;
}  // namespace platform

class ArmorQualityUp : public QualityUpWindow<ArmorQualityUp> {
public:
    platform::Handle<ArmorObject> targetArmorObject;
    platform::Handle<ArmorObject> originArmor;
    platform::Handle<ArmorObject> newArmor;
    // The target as the player's cache held it at the last Open; none when the uuid is not the player's.
    std::optional<ClientDataRecords::Armor> targetArmorData;
    static constexpr auto CopyMembers() {
        using W = ArmorQualityUp;
        return std::tuple_cat(QualityUpWindow::CopyMembers(),
                              platform::CopyRemapped(&W::targetArmorObject, &W::originArmor, &W::newArmor));
    }

    void AskArmorQualityUp();

    static void DeclareOperations(platform::OperationTable& ops);
};

extern template class QualityUpWindow<ArmorQualityUp>;
