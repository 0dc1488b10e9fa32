#pragma once
// The gift box: the gifts the server holds for the player, each card with its sender, message, stuff
// and deadline, claimed one by one or all at once. Every list the server sends is merged by gift uuid:
// cards of gifts still in the box stay as they are (their time texts are not renewed), cards of gone
// gifts go and new gifts get new cards, at the same scroll position.
//
//   GiftPanel* gifts = made->GetComponent<GiftPanel>();
//   gifts->Open();                 // asks "GetGiftList" and merges the box into the view
//   card->ReceiveGift();           // a card's button: "ReceiveGifts" with its uuid, then the merge
#include <string>
#include <vector>

#include "game/screens/GiftDataObject.h"
#include "game/screens/ScreenWindow.h"
#include "game/services/ui/BaseScrollView.h"
#include "game/services/ui/BaseScrollViewObject.h"
#include "platform/engine/Handle.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/AtlasImage.h"

namespace platform {
class OperationTable;
class TemplateComponents;
}  // namespace platform
namespace APIData {
struct ReceiveGiftsResult;
}
class ServerResponseObject;

class GiftView : public BaseScrollView {
public:
    platform::Handle<platform::TextLabel> noGiftListTips;
    // The box as last received.
    std::vector<GiftDataObject> giftList;

    static constexpr auto CopyMembers() {
        return std::tuple_cat(BaseScrollView::CopyMembers(), platform::CopyRemapped(&GiftView::noGiftListTips));
    }

    // Shows the list, merged into the cards by uuid.
    void Open(const std::vector<GiftDataObject>& list);
    // Claims every gift of `giftList`, whatever its deadline.
    void ReceiveAllGift();
    // A successful claim: the refresh of what it changed, then the merge of the box that is left.
    void UpdateReceiveData(const APIData::ReceiveGiftsResult& reply);

    static void DeclareOperations(platform::OperationTable& ops);
};

class GiftObject : public BaseScrollViewObject {
public:
    platform::Handle<platform::TextLabel> fromLabel;
    platform::Handle<platform::TextLabel> messageLabel;
    platform::Handle<platform::AtlasImage> giftSprite;
    platform::Handle<platform::TextLabel> giftLabel;
    platform::Handle<platform::TextLabel> endTimeLabel;
    GiftDataObject gift;
    platform::Handle<GiftView> giftView;

    static constexpr auto CopyMembers() {
        using G = GiftObject;
        return std::tuple_cat(BaseScrollViewObject::CopyMembers(),
                              platform::CopyRemapped(&G::fromLabel, &G::messageLabel, &G::giftSprite,
                                                     &G::giftLabel, &G::endTimeLabel));
    }

    void Initialize(const GiftDataObject& shown);
    void ReceiveGift();
    // Finds the list view that holds the card, once.
    void InitialGiftView();

    static void DeclareOperations(platform::OperationTable& ops);
};

class GiftPanel : public ScreenWindow {
public:
    platform::Handle<platform::SceneObject> mainObject;
    platform::Handle<GiftView> giftView;

    static constexpr auto CopyMembers() {
        return platform::CopyRemapped(&GiftPanel::mainObject, &GiftPanel::giftView);
    }

    void Open();
    // Plays "SFX/se_switch" and hides the window.
    void Close();
    void GetGiftListCallback(const ServerResponseObject& response);

    static void DeclareOperations(platform::OperationTable& ops);
    static void RegisterTemplateTypes(platform::TemplateComponents& types);
};
