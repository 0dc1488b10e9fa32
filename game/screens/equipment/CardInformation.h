#pragma once
// The card detail dialog: a CardObject view made on first use from the UI template "CardObject" under
// `cardTrans` (and an optional second view placed in the template), the enhance button enabled while the
// card can still rise (bound by the row's `maxLimit`, not the present limit), the controls shown only
// while controllable, and the card enhancement window made on first use from "CardEnhance"; when that
// closes the dialog shows the card as the player's cache now holds it.
//
//   dialog->Open(card.uuid, true, [](CardInformation* d) { ... });
//   dialog->Open(otherPlayersCard, false, nullptr);
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/data/player/ClientDataRecords.h"
#include "game/screens/equipment/CardEnhance.h"
#include "game/screens/equipment/CardObject.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/WidgetPanel.h"

namespace platform {
class OperationTable;
class TemplateComponents;
}  // namespace platform

class CardInformation : public platform::Component {
public:
    using CloseCallback = std::function<void(CardInformation*)>;

    platform::Handle<platform::SceneObject> main;
    platform::Handle<platform::WidgetPanel> panel;
    platform::Handle<platform::SceneObject> cardTrans;
    platform::Handle<CardObject> cardObj;
    platform::Handle<CardObject> cardInfo;
    platform::Handle<platform::PushButton> enhanceButton;
    platform::Handle<CardEnhance> cardEnhance;
    std::vector<platform::Handle<platform::SceneObject>> controllableObjects;
    CloseCallback closeCallback;
    std::string cardUID;
    bool controllable = false;
    static constexpr auto CopyMembers() {
        using C = CardInformation;
        return platform::CopyRemapped(&C::main, &C::panel, &C::cardTrans, &C::cardObj, &C::cardInfo,
                                      &C::enhanceButton, &C::cardEnhance, &C::controllableObjects);
    }

    void Open(const std::string& _cardUID, bool _controllable, CloseCallback _closeCallback);
    void Open(const ClientDataRecords::Card& cardData, bool _controllable, CloseCallback _closeCallback);
    void Setup(const std::string& _cardUID, bool _controllable, CloseCallback _closeCallback);
    void Setup(const std::optional<ClientDataRecords::Card>& cardData, bool _controllable,
               CloseCallback _closeCallback);
    void Close();
    void OpenEnhancePage();

    static void DeclareOperations(platform::OperationTable& ops);
    // Registers "CardInformation" and "CardObject".
    static void RegisterTemplateTypes(platform::TemplateComponents& types);
};
