/*
 * Shows the weapon list page and opens the detail window, controllable, for the item that is
 * tapped.
 */
#include "game/screens/equipment/WeaponOverview.h"

#include "game/screens/equipment/OverviewPage.h"
#include "game/screens/equipment/UIItem.h"

void WeaponOverview::Open() {
    Object().SetActive(true);
    UISelector* list = weaponSelector.Get();
    if (!list) return;
    // The list keeps this callback, so it holds a handle: a tap after the page is gone finds null
    // and does nothing.
    platform::Handle<WeaponOverview> self = HandleOf<WeaponOverview>();
    list->Open(UISelector::PageType::WeaponOverview, 0, 0, [self](UIItem* item) {
        if (WeaponOverview* page = self.Get()) page->ClickWeaponCallback(item);
    });
}

void WeaponOverview::Close() {
    OverviewPage::Close(*this);
}

void WeaponOverview::ClickWeaponCallback(UIItem* item) {
    if (!item) return;
    // An item's `UserContent` serves as the weapon's uuid.
    if (WeaponInformation* window = OverviewPage::DetailWindow(*this, informaitonPage, "WeaponInformation"))
        window->Open(item->UserContent, true, nullptr);
}

void WeaponOverview::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("Open", &WeaponOverview::Open);
    ops.Add("Close", &WeaponOverview::Close);
}
