/*
 * Shows the player's item stacks and turns a tapped cell into that item's detail window. Opening
 * activates the page, opens the list and then sets the click callback, which reads the item id
 * from the cell's text.
 */
#include "game/screens/equipment/ItemOverview.h"

#include <cstdint>

#include "game/screens/equipment/OverviewPage.h"
#include "game/screens/equipment/UIItem.h"
#include "platform/core/Text.h"

void ItemOverview::Open() {
    Object().SetActive(true);
    UISelector* list = itemSelector.Get();
    if (!list) return;
    list->Open(UISelector::PageType::ItemOverview, 0, 0, nullptr);
    platform::Handle<ItemOverview> self = HandleOf<ItemOverview>();
    // Set after the list's Open, which is itself passed a null callback. The handle makes a click
    // do nothing once the page is gone.
    list->SetButtonClickCallback([self](UIItem* item) {
        if (ItemOverview* page = self.Get()) page->ClickItemCallback(item);
    });
}

void ItemOverview::Close() {
    OverviewPage::Close(*this);
}

void ItemOverview::ClickItemCallback(UIItem* item) {
    int32_t id = 0;
    if (!item || !platform::ParseInt32(item->UserContent, id)) return;
    if (ItemInformation* window = OverviewPage::DetailWindow(*this, infoPage, "ItemInformation"))
        window->Open(id, nullptr, nullptr);
}

void ItemOverview::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("Open", &ItemOverview::Open);
    ops.Add("Close", &ItemOverview::Close);
}
