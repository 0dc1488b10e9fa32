/*
 * Shows the card list and routes a tap on an item to the detail window, which receives the item's
 * content.
 */
#include "game/screens/equipment/CardOverview.h"

#include "game/screens/equipment/OverviewPage.h"
#include "game/screens/equipment/UIItem.h"

void CardOverview::Open() {
    Object().SetActive(true);
    UICardSelector* list = cardSelector.Get();
    if (!list) return;
    list->Open(UICardSelector::CardSelectorType::Overview);
    // The list keeps this callback, so it captures a handle and a tap after the page is gone does
    // nothing.
    platform::Handle<CardOverview> self = HandleOf<CardOverview>();
    list->SetButtonClickCallback([self](UIItem* item) {
        if (CardOverview* page = self.Get()) page->ClickCardCallback(item);
    });
}

void CardOverview::Close() {
    OverviewPage::Close(*this);
}

void CardOverview::ClickCardCallback(UIItem* item) {
    // A tap without an item opens nothing.
    if (!item) return;
    if (CardInformation* window = OverviewPage::DetailWindow(*this, infoPage, "CardInformation"))
        window->Open(item->UserContent, true, nullptr);
}

void CardOverview::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("Open", &CardOverview::Open);
    ops.Add("Close", &CardOverview::Close);
}
