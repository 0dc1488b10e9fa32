/*
 * Opens the armour list and passes each tapped cell to one kept detail window. The list's callback
 * holds a handle to the page, so a tap that comes after the page is gone does nothing.
 */
#include "game/screens/equipment/ArmorOverview.h"

#include "game/screens/equipment/OverviewPage.h"
#include "game/screens/equipment/UIItem.h"

void ArmorOverview::Open() {
    Object().SetActive(true);
    UISelector* list = armorSelector.Get();
    if (!list) return;
    platform::Handle<ArmorOverview> self = HandleOf<ArmorOverview>();
    list->Open(UISelector::PageType::ArmorOverview, 0, 0, [self](UIItem* item) {
        if (ArmorOverview* page = self.Get()) page->ClickArmorCallback(item);
    });
}

void ArmorOverview::Close() {
    OverviewPage::Close(*this);
}

void ArmorOverview::ClickArmorCallback(UIItem* item) {
    // A null cell ends here, before a window is made for nothing.
    if (!item) return;
    if (ArmorInformation* window = OverviewPage::DetailWindow(*this, informaitonPage, "ArmorInformation"))
        window->Open(item->UserContent, true, nullptr);
}

void ArmorOverview::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("Open", &ArmorOverview::Open);
    ops.Add("Close", &ArmorOverview::Close);
}
