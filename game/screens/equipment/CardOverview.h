#pragma once
// The card overview page: the player's cards on the card list's overview page and, for a tapped card, its
// detail window, controllable, made once as a child of the page. The status scene opens it (making it from
// the UI template "CardOverview" beside the backpack when the scenes hold none). Closing gives the screen
// back to the lobby's default interface, where there is a lobby.
//
//   page->Open();
//   page->Close();
#include "game/screens/equipment/CardInformation.h"
#include "game/screens/equipment/KindSelectors.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/NamedOperations.h"

class UIItem;

class CardOverview : public platform::Component {
public:
    platform::Handle<UICardSelector> cardSelector;
    platform::Handle<CardInformation> infoPage;
    static constexpr auto CopyMembers() {
        return platform::CopyRemapped(&CardOverview::cardSelector, &CardOverview::infoPage);
    }

    void Open();
    void Close();
    void ClickCardCallback(UIItem* item);

    static void DeclareOperations(platform::OperationTable& ops);
};
