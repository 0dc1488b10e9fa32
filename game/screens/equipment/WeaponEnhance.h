#pragma once
// The standalone weapon enhancement page: the player's weapon list, where a click opens the enhancement
// window (made once from "WeaponEnhanceConfirm" as a child of the page) for that weapon. Only controls of
// the room's templates reach it; closing shows the room's default UI again. The armour twin is
// ArmorEnhance.
//
//   page->Open();
//   page->Close();
#include "game/screens/equipment/KindSelectors.h"
#include "game/screens/equipment/WeaponEnhanceConfirm.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace platform {
class OperationTable;
}  // namespace platform

class UIItem;

class WeaponEnhance : public platform::Component {
public:
    platform::Handle<UIWeaponSelector> weaponSelector;
    platform::Handle<WeaponEnhanceConfirm> enhanceConfirmPage;
    static constexpr auto CopyMembers() {
        return platform::CopyRemapped(&WeaponEnhance::weaponSelector, &WeaponEnhance::enhanceConfirmPage);
    }

    void Open();
    void Close();
    void ClickWeaponCallback(UIItem* item);

    static void DeclareOperations(platform::OperationTable& ops);
};
