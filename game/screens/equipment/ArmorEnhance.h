#pragma once
// The standalone armour enhancement page: the player's armour list, where a click opens the enhancement
// window (made once from "ArmorEnhanceConfirm" as a child of the page) for that piece. Only controls of
// the room's templates reach it; closing shows the room's default UI again. The weapon twin is
// WeaponEnhance.
//
//   page->Open();
//   page->Close();
#include "game/screens/equipment/KindSelectors.h"
#include "game/screens/equipment/ArmorEnhanceConfirm.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace platform {
class OperationTable;
}  // namespace platform

class UIItem;

class ArmorEnhance : public platform::Component {
public:
    platform::Handle<UIArmorSelector> armorSelector;
    platform::Handle<ArmorEnhanceConfirm> enhanceConfirmPage;
    static constexpr auto CopyMembers() {
        return platform::CopyRemapped(&ArmorEnhance::armorSelector, &ArmorEnhance::enhanceConfirmPage);
    }

    void Open();
    void Close();
    void ClickArmorCallback(UIItem* item);

    static void DeclareOperations(platform::OperationTable& ops);
};
