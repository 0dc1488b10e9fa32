#pragma once
// The item overview page: the player's item stacks on the list's item overview page and, for a tapped
// stack, the item's detail window (the id read from the cell), made once as a child of the page. Using an
// item there does not rebuild the list. Closing gives the screen back to the lobby's default interface.
//
//   page->Open();                 // bound to the control that shows the page
//   page->Close();                // bound to its close control
#include "game/screens/equipment/ItemInformation.h"
#include "game/screens/equipment/UISelector.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/NamedOperations.h"

class UIItem;

class ItemOverview : public platform::Component {
public:
    platform::Handle<UISelector> itemSelector;
    platform::Handle<ItemInformation> infoPage;
    static constexpr auto CopyMembers() {
        return platform::CopyRemapped(&ItemOverview::itemSelector, &ItemOverview::infoPage);
    }

    void Open();
    void Close();
    // A cell whose content is no whole number opens nothing.
    void ClickItemCallback(UIItem* item);

    static void DeclareOperations(platform::OperationTable& ops);
};
