#pragma once
// The armour overview page: the player's armour pieces on the list's armour overview page (sorting and the
// dismantle entry come with the list) and, for a tapped piece, its detail window, controllable, made
// once as a child of the page. Closing gives the screen back to the lobby's default interface.
// `informaitonPage` keeps its historic spelling.
//
//   page->Open();                 // bound to the control that shows the page
//   page->Close();                // bound to its close control
#include "game/screens/equipment/ArmorInformation.h"
#include "game/screens/equipment/UISelector.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/NamedOperations.h"

class UIItem;

class ArmorOverview : public platform::Component {
public:
    platform::Handle<UISelector> armorSelector;
    platform::Handle<ArmorInformation> informaitonPage;
    static constexpr auto CopyMembers() {
        return platform::CopyRemapped(&ArmorOverview::armorSelector, &ArmorOverview::informaitonPage);
    }

    void Open();
    void Close();
    void ClickArmorCallback(UIItem* item);

    static void DeclareOperations(platform::OperationTable& ops);
};
