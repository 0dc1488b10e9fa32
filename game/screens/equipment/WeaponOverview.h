#pragma once
// The weapon overview page: the player's weapons on the list's weapon overview page (sorting and the
// dismantle entry come with the list) and, for a tapped weapon, its detail window, controllable, made
// once as a child of the page. Closing gives the screen back to the lobby's default interface.
// `informaitonPage` keeps its historic spelling.
//
//   page->Open();                 // bound to the control that shows the page
//   page->Close();                // bound to its close control
#include "game/screens/equipment/UISelector.h"
#include "game/screens/equipment/WeaponInformation.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/NamedOperations.h"

class UIItem;

class WeaponOverview : public platform::Component {
public:
    platform::Handle<UISelector> weaponSelector;
    platform::Handle<WeaponInformation> informaitonPage;
    static constexpr auto CopyMembers() {
        return platform::CopyRemapped(&WeaponOverview::weaponSelector, &WeaponOverview::informaitonPage);
    }

    void Open();
    void Close();
    void ClickWeaponCallback(UIItem* item);

    static void DeclareOperations(platform::OperationTable& ops);
};
