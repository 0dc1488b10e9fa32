/*
 * Shows one card, taken either from the player's own cards by uuid or from a record handed in.
 * Both forms of Open end in the Setup that takes an optional card, which fills the views, the
 * enhance button and the controls. It also keeps the uuid, the flag and the callback, because
 * closing the enhancement window calls Setup again with exactly these.
 */
#include "game/screens/equipment/CardInformation.h"

#include "game/data/assets/FileManager.h"
#include "game/data/player/ClientData.h"
#include "game/data/tables/CardData.h"
#include "game/data/tables/ConfigIntData.h"
#include "game/screens/ScreenTemplateTypes.h"
#include "game/services/SystemSFX.h"
#include "game/services/ui/UIUtility.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TemplateComponents.h"

void CardInformation::Open(const std::string& _cardUID, bool _controllable, CloseCallback _closeCallback) {
    if (platform::SceneObject* body = main.Get()) UIUtility::PopUp(body, 0.15f, "SFX/connect");
    Object().SetActive(true);
    Setup(_cardUID, _controllable, std::move(_closeCallback));
}

// Draws the record as given, with no look-up by uuid, so it also serves cards the player does not
// own.
void CardInformation::Open(const ClientDataRecords::Card& cardData, bool _controllable, CloseCallback _closeCallback) {
    if (platform::SceneObject* body = main.Get()) UIUtility::PopUp(body, 0.15f, "SFX/connect");
    Object().SetActive(true);
    Setup(std::optional(cardData), _controllable, std::move(_closeCallback));
}

// A uuid that matches nothing arrives at the other Setup as an empty optional.
void CardInformation::Setup(const std::string& _cardUID, bool _controllable, CloseCallback _closeCallback) {
    Setup(CardObject::OwnedCard(_cardUID), _controllable, std::move(_closeCallback));
}

void CardInformation::Setup(const std::optional<ClientDataRecords::Card>& cardData, bool _controllable,
                            CloseCallback _closeCallback) {
    // Only a real card replaces the kept uuid, so a later redraw still names the last card that
    // was found.
    if (cardData) cardUID = cardData->uuid;
    closeCallback = std::move(_closeCallback);
    controllable = _controllable;
    if (CardObject* second = cardInfo.Get()) {
        second->Setup(cardData, CardObject::kKeepDepth);
        second->UpdateData(true);
    }
    // The view is made once and then refilled by each later Setup.
    if (!cardObj && cardTrans) {
        if (FileManager::TemplatePtr made = FileManager::LoadUI("CardObject")) {
            platform::SceneObject* copy = platform::Scenes().CloneObjectAsChild(*cardTrans, *made);
            if (CardObject* view = copy->GetComponent<CardObject>()) cardObj = view->HandleOf<CardObject>();
        }
    }
    if (CardObject* view = cardObj.Get()) {
        view->Setup(cardData, panel ? panel->Depth() + 1 : CardObject::kKeepDepth);
        view->UpdateData(true);
    }
    if (cardData && enhanceButton) {
        const CardData::CardDataInfo* row = CardData::GetInstance().GetCardDataInfo(cardData->id);
        if (row) {
            // A negative setting counts as 0, so it cannot pull the cap below baseLevel.
            const int perLimit = std::max(ConfigIntData::GetInstance().GetConfig("addMaxLevelPerLimit"), 0);
            // With baseLevel 2 and 5 levels per limit, a level 2 card whose maxLimit is 1 passes
            // as 2 < 7, while maxLimit 0 gives 2 < 2 and disables the button. Without a row the
            // button keeps its state.
            enhanceButton->SetIsEnabled(cardData->level() < row->baseLevel + perLimit * row->maxLimit);
        }
    }
    for (const auto& part : controllableObjects)
        if (platform::SceneObject* o = part.Get()) o->SetActive(controllable);
}

void CardInformation::Close() {
    SystemSFX::GetInstance()->Play("SFX/se_click");
    // The copy keeps the function alive if the callback sets a new closeCallback, for instance
    // through Setup.
    if (CloseCallback callback = closeCallback) callback(this);
    Object().SetActive(false);
}

void CardInformation::OpenEnhancePage() {
    SystemSFX::GetInstance()->Play("SFX/se_click");
    CardObject* view = cardObj.Get();
    // The enhancement needs a uuid to feed, so nothing opens while the view holds no card.
    if (!view || !view->originCardData) return;
    if (!cardEnhance) {
        FileManager::TemplatePtr made = FileManager::LoadUI("CardEnhance");
        if (!made) return;
        platform::SceneObject* copy = platform::Scenes().CloneObjectAsChild(Object(), *made);
        CardEnhance* child = copy->GetComponent<CardEnhance>();
        if (!child) return;
        cardEnhance = child->HandleOf<CardEnhance>();
    }
    platform::Handle<CardInformation> self = HandleOf<CardInformation>();
    cardEnhance->Open(view->originCardData->uuid, [self](CardEnhance*) {
        // Looks the card up again by uuid, since the record held by the view dates from before the
        // feeding. The flag and the callback are passed back because Setup overwrites both.
        if (CardInformation* dialog = self.Get()) dialog->Setup(dialog->cardUID, dialog->controllable, dialog->closeCallback);
    });
}

void CardInformation::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("Close", &CardInformation::Close);
    ops.Add("OpenEnhancePage", &CardInformation::OpenEnhancePage);
}

// Builds the dialog from template data by linking each named part to its member. cardObj and
// cardEnhance are not linked: their empty handles are what makes Setup and OpenEnhancePage create
// them.
void CardInformation::RegisterTemplateTypes(platform::TemplateComponents& types) {
    types.Register("CardInformation", [](platform::SceneObject& o, const platform::Json& p,
                                         const platform::AssetResolver&) -> platform::Status {
        using ScreenTemplates::Link;
        using ScreenTemplates::LinkObject;
        auto* c = o.AddComponent<CardInformation>();
        LinkObject(o, p, "main", c->main);
        Link(o, p, "panel", c->panel);
        LinkObject(o, p, "cardTrans", c->cardTrans);
        Link(o, p, "cardInfo", c->cardInfo);
        Link(o, p, "enhanceButton", c->enhanceButton);
        ScreenTemplates::LinkObjectList(o, p, "controllableObjects", c->controllableObjects);
        return platform::Success();
    });
    // Setup looks for a CardObject on the copy it makes, so that type has to be known as well.
    CardObject::RegisterTemplateType(types);
}
