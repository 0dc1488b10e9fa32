/*
 * Fetches the shop rows from the server, draws them as two linked card lists and sends purchases.
 * Control runs in a chain: Open asks for the list, GetShopListCallback stores the rows in
 * ClientData and calls SetupShop, and switching on a shop card's toggle leads through SelectShop
 * to UpdateShop, which draws the goods. A goods card leads through SelectGoods to
 * BuyGoodsCallback, which replaces the stored rows and calls UpdateShop again. The rows in
 * ClientData are the shared source, and cards hold copies of them. Every LoadingPanel Open here
 * needs a matching Close on both the success and the failure path.
 */
#include "game/screens/shop/ShopPanel.h"

#include <algorithm>
#include <utility>

#include "game/data/player/ClientData.h"
#include "game/lobby/LobbyMode.h"
#include "game/screens/ScreenTemplateTypes.h"
#include "game/screens/shop/ShopTemplates.h"
#include "game/server/ReplyLog.h"
#include "game/server/ServerAPI.h"
#include "game/server/api/RewardRecords.h"
#include "game/services/Caption.h"
#include "game/services/MiscUtilities.h"
#include "game/services/ui/LoadingPanel.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/services/ui/UIUtility.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TemplateComponents.h"
#include "platform/ui/ToggleSwitch.h"

namespace {

using Records = ClientDataRecords;
using ShopTemplates::Box;
using ShopTemplates::Busy;

// Fills the callback slot of a message box whose answer needs no further work, such as an
// acknowledgement or a declined purchase.
void DoNothing(platform::SceneObject&) {}

}  // namespace

// Forgets the previous selection before asking, so a reply without shops leaves shopID at -1
// rather than at the shop of an earlier visit. The loading overlay opened here is closed by
// GetShopListCallback or by Fail.
void ShopPanel::Open(CloseCallback closeCallback) {
    OpenWindow(std::move(closeCallback), kKeepDepth, false);
    UIUtility::PopUp(main.Get(), 0.15f, "SFX/connect");
    if (LoadingPanel* busy = Busy()) busy->Open();
    shopData.reset();
    shopID = -1;
    // The reply may arrive after the panel is gone, so the lambda holds a handle instead of this
    // and drops the reply when the handle no longer resolves.
    platform::Handle<ShopPanel> self = HandleOf<ShopPanel>();
    ServerAPI::GetShopList([self](std::shared_ptr<ServerResponseObject> response) {
        if (ShopPanel* panel = self.Get()) panel->GetShopListCallback(*response);
    });
}

// Shared end of both failed requests. It closes the overlay that the request's starter opened, so
// a caller must return right after it and not close the overlay again.
void ShopPanel::Fail(const std::string& text) {
    if (MsgBoxPanel* box = Box()) box->Show("系統", text, nullptr, nullptr, DoNothing);
    if (LoadingPanel* busy = Busy()) busy->Close();
    Close();
}

void ShopPanel::GetShopListCallback(const ServerResponseObject& response) {
    std::string failure;
    // An unusable reply comes back as an empty optional, with the text for the player written to
    // failure.
    auto reply = ShopTemplates::ReadReply<APIData::GetShopListResponse>(response, "responseGetShopListFailed", failure);
    if (!reply) return Fail(failure);
    // A reply without shopList is stored as an empty vector, not as an empty optional. SetupShop
    // then goes on with zero shops instead of returning at its check for missing data.
    ClientData::instance().shopDataList = reply->shopList.value_or(std::vector<Records::ShopData>{});
    SetupShop();
    if (LoadingPanel* busy = Busy()) busy->Close();
}

// The list receives only a handle to the item component, while the loaded template itself stays in
// kept, a member of the panel. The result is false when loading fails or the template has no
// BaseScrollViewObject, and callers must then stop before creating cards.
bool ShopPanel::EnsureItemTemplate(BaseScrollView& list, FileManager::TemplatePtr& kept, const char* templateName) {
    if (list.ObjectPrefab) return true;
    kept = FileManager::LoadUI(templateName);
    if (kept)
        if (auto* item = kept->GetComponent<BaseScrollViewObject>())
            list.ObjectPrefab = item->HandleOf<BaseScrollViewObject>();
    return static_cast<bool>(list.ObjectPrefab);
}

// Rebuilds the shop cards from ClientData, then selects one by switching its toggle, so the first
// selection takes the same route as a player's tap.
void ShopPanel::SetupShop() {
    BaseScrollView* list = shopSelector.Get();
    if (list) list->Clear();
    const auto& shops = ClientData::instance().shopDataList;
    if (!shops || !list) return;
    if (!EnsureItemTemplate(*list, shopPrefab, "Shop Object")) return;
    platform::Handle<ShopPanel> self = HandleOf<ShopPanel>();
    // Declared outside the loop because its final value, the number of shops, is where the hiding
    // of surplus cards starts.
    size_t i = 0;
    for (; i < shops->size(); ++i) {
        const Records::ShopData& shop = (*shops)[i];
        BaseScrollViewObject* item = list->GetObject(static_cast<int>(i));
        if (!item) item = list->CreateObject();
        auto* card = dynamic_cast<ShopCard*>(item);
        if (!card) continue;
        // The shop's ID becomes the card's UID, so a card can be found by shop as well as by its
        // index in the list.
        card->SetupUID(std::to_string(shop.shopID));
        card->Open(shop, [self](ShopCard* clicked, bool on) {
            if (ShopPanel* panel = self.Get()) panel->SelectShop(clicked, on);
        });
        list->AddObject(card);
    }
    // Ends at the first index for which the list has no card. With five cards and two rows,
    // indexes 2, 3 and 4 are hidden.
    for (int at = static_cast<int>(i); BaseScrollViewObject* surplus = list->GetObject(at); ++at)
        surplus->Object().SetActive(false);
    list->Refresh(1);
    auto& cards = list->GetObjects();
    // Searches from the back, so the last shop card that carries a toggle is the one selected.
    // With shops 1 and 2 listed, that is shop 2.
    for (auto it = cards.rbegin(); it != cards.rend(); ++it) {
        auto* card = dynamic_cast<ShopCard*>(it->Get());
        auto* toggle = card ? card->Object().GetComponent<platform::ToggleSwitch>() : nullptr;
        if (!toggle) continue;
        // Needs the cards to be set up already: the toggle's change reaches
        // ShopCard::OnButtonClick, whose callback was stored by Open above.
        toggle->Set(true, true);
        break;
    }
}

// Changing shops also switches the former card's toggle off. That event is ignored here, so the
// goods are drawn only for the card going on.
void ShopPanel::SelectShop(ShopCard* card, bool on) {
    if (on && card && card->shopData) UpdateShop(card->shopData->shopID, 1);
}

// Draws the goods of shop id from the rows now in ClientData. toTop goes straight to Refresh: a
// new selection passes 1 and starts at the top, a redraw after a purchase passes 2 and keeps the
// scroll position.
void ShopPanel::UpdateShop(int id, int toTop) {
    shopID = id;
    const auto& shops = ClientData::instance().shopDataList;
    if (!shops) return;
    auto found = std::find_if(shops->begin(), shops->end(), [&](const Records::ShopData& s) { return s.shopID == id; });
    if (found == shops->end()) return;
    // A copy, because a later reply replaces the whole vector in ClientData and would leave a
    // pointer into it dangling.
    shopData = *found;
    BaseScrollView* list = goodsSelector.Get();
    if (!list || !EnsureItemTemplate(*list, goodsPrefab, "ShopGoods Object")) return;
    platform::Handle<ShopPanel> self = HandleOf<ShopPanel>();
    // Stays 0 when the shop has no goodsList, so the loop after the cards hides all of them.
    size_t i = 0;
    if (shopData->goodsList)
        for (; i < shopData->goodsList->size(); ++i) {
            const Records::ShopData::GoodsData& goods = (*shopData->goodsList)[i];
            BaseScrollViewObject* item = list->GetObject(static_cast<int>(i));
            if (!item) item = list->CreateObject();
            auto* card = dynamic_cast<ShopGoodsCard*>(item);
            if (!card) continue;
            card->SetupUID(std::to_string(goods.goodsID));
            // Reopening a reused card replaces both its row and its callback, so a tap acts on the
            // goods now shown and not on those the card showed before.
            card->Open(goods, [self](ShopGoodsCard* clicked) {
                if (ShopPanel* panel = self.Get()) panel->SelectGoods(clicked);
            });
            list->AddObject(card);
        }
    for (int at = static_cast<int>(i); BaseScrollViewObject* surplus = list->GetObject(at); ++at)
        surplus->Object().SetActive(false);
    list->Refresh(toTop);
}

// Works out the largest quantity on offer and opens the picker only if it is at least 1. Nothing
// is sent until the player confirms.
void ShopPanel::SelectGoods(ShopGoodsCard* card) {
    if (!card || !card->goodsData) return;
    // Copied from the card, since a redraw can give the card another row.
    const Records::ShopData::GoodsData goods = *card->goodsData;
    int most = ClientData::instance().ConsumeMaxUseTime(goods.price);
    // A negative limit means no cap. With 200 gems, a price of 30 and a limit of 3, the balance
    // pays for 6 and the limit lowers that to 3.
    if (goods.limit >= 0) most = std::min(most, goods.limit);
    if (most < 1 || goods.limit == 0) return;
    MsgBoxPanel* box = Box();
    if (!box) return;
    platform::Handle<ShopPanel> self = HandleOf<ShopPanel>();
    // The confirmation comes later, so the ID is captured by value and the purchase doesn't depend
    // on what the card shows by then.
    const int goodsID = goods.goodsID;
    box->Show(
        Caption::Get("AskBuyGoodsTitle"), Caption::Get("AskBuyGoodsMsg"),
        MsgBoxPanel::Callback_Num([self, goodsID](int quantity) {
            // Closed at the end of BuyGoodsCallback, or by Fail when the purchase is refused.
            if (LoadingPanel* busy = Busy()) busy->Open();
            ServerAPI::BuyGoods(goodsID, quantity, [self](std::shared_ptr<ServerResponseObject> response) {
                if (ShopPanel* panel = self.Get()) panel->BuyGoodsCallback(*response);
            });
        }),
        DoNothing, most);
}

// Starts a refresh of the player data named in updateList, then redraws the goods and tells the
// result without waiting for that refresh.
void ShopPanel::BuyGoodsCallback(const ServerResponseObject& response) {
    std::string failure;
    auto reply = ShopTemplates::ReadReply<APIData::BuyGoodsResponse>(response, "responseBuyGoodsFailed", failure);
    if (!reply) return Fail(failure);
    const auto& updates = reply->updateList;
    if (updates && !updates->empty()) {
        // A second Open, on top of the one made when the purchase was confirmed. The close lambda
        // pairs with this one and the Close at the end of the method with the other, so the
        // overlay stays until both are done.
        if (LoadingPanel* busy = Busy()) busy->Open();
        // Closed on either road: a failed refresh shows its own box.
        auto close = [] {
            if (LoadingPanel* busy = Busy()) busy->Close();
        };
        ServerAPI::GetUserData(*updates, false, close, close);
    }
    ClientData::instance().shopDataList = reply->shopList.value_or(std::vector<Records::ShopData>{});
    // The new rows must be stored first, because UpdateShop looks the shop up in ClientData again.
    // That is how a limit of 3 shows as 1 after buying two.
    UpdateShop(shopID, 2);
    if (MsgBoxPanel* box = Box())
        box->Show(Caption::Get("BuyGoodsResultTitle"), Caption::Get("BuyGoodsResultMsg"), nullptr, nullptr, DoNothing);
    if (LoadingPanel* busy = Busy()) busy->Close();
}

// Fills the card for one shop. Without a shop it returns early and leaves the card's visibility
// and labels as they were.
void ShopCard::Open(const std::optional<Records::ShopData>& shop, ClickCallback callback) {
    shopData = shop;
    clickCallback = std::move(callback);
    if (!shopData) return;
    // A reused card may have been hidden as surplus by an earlier, longer list.
    Object().SetActive(true);
    if (platform::TextLabel* label = nameLabel.Get()) {
        label->SetText(Caption::GetShopName(shopData->shopID));
        label->SetColor(unselectedColor);
    }
    if (platform::TextLabel* label = timeLimitLabel.Get())
        label->SetText(ShopTemplates::EndDateText(shopData->IsNoEndTime(), shopData->time, shopData->GetEndTime(),
                                                  "ShopNoTimeLimit", "ShopTimeLimitFormat"));
}

void ShopCard::OnButtonClick(bool on) {
    if (clickCallback) {
        // Called through a copy, so the running function stays alive even if the call leads to
        // Open and clickCallback is replaced.
        ClickCallback call = clickCallback;
        call(this, on);
    }
    if (platform::TextLabel* label = nameLabel.Get()) label->SetColor(on ? selectedColor : unselectedColor);
}

// Draws one goods row on a card that may have shown another. Price widgets and cover are therefore
// set in both directions, on and off, so nothing remains from the previous row.
void ShopGoodsCard::Open(const std::optional<GoodsData>& goods, ClickCallback callback) {
    goodsData = goods;
    clickCallback = std::move(callback);
    if (!goodsData) return;
    Object().SetActive(true);
    const GoodsData& entry = *goodsData;
    bool unavailable = false;
    if (entry.goods) {
        if (platform::AtlasImage* sprite = goodsSprite.Get())
            MiscUtilities::ReplaceSprite(entry.goods->type.value_or(""), entry.goods->id, sprite);
        if (platform::TextLabel* label = amountLabel.Get()) label->SetText("x" + std::to_string(entry.goods->amount));
    }
    if (platform::TextLabel* label = nameLabel.Get()) label->SetText(Caption::GetGoodsName(&entry));
    if (platform::TextLabel* label = limitLabel.Get()) {
        label->SetText(Caption::Get("ShopGoodsLimit", {std::to_string(entry.limit)}));
        // Only -1 hides the label. A limit of 0 is still shown, together with the cover.
        label->Object().SetActive(entry.limit != -1);
    }
    if (entry.limit == 0) unavailable = true;
    // A missing price and a price of 0 are treated alike: no price is shown, and the balance can't
    // cause the cover.
    if (entry.price && entry.price->amount > 0) {
        if (platform::AtlasImage* sprite = consumeSprite.Get()) {
            MiscUtilities::ReplaceSprite(entry.price->type.value_or(""), entry.price->id, sprite);
            sprite->Object().SetActive(true);
        }
        // Tests the price of a single unit. With 200 gems, a price of 500 is not enough, so the
        // amount takes the not-enough colour and the card is covered.
        const bool enough = ClientData::instance().ConsumeEnough(entry.price, 1);
        if (!enough) unavailable = true;
        if (platform::TextLabel* label = consumeAmountLabel.Get()) {
            label->SetText(std::to_string(entry.price->amount));
            label->SetColor(enough ? consumeEnoughColor : consumeNotEnoughColor);
            label->Object().SetActive(true);
        }
    } else {
        if (platform::AtlasImage* sprite = consumeSprite.Get()) sprite->Object().SetActive(false);
        if (platform::TextLabel* label = consumeAmountLabel.Get()) label->Object().SetActive(false);
    }
    if (platform::SceneObject* cover = disableObject.Get()) cover->SetActive(unavailable);
}

void ShopGoodsCard::OnButtonClick() {
    if (clickCallback) {
        // The same copy as in ShopCard::OnButtonClick, for the same reason.
        ClickCallback call = clickCallback;
        call(this);
    }
}

// Operations are bound by string, so renaming a method leaves its operation name unchanged and the
// two must be kept in step by hand.
void ShopCard::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("OnButtonClick", &ShopCard::OnButtonClick);
}

void ShopGoodsCard::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("OnButtonClick", &ShopGoodsCard::OnButtonClick);
}

void ShopPanel::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("Close", &ShopPanel::Close);
}

// Registers a builder for each of the three component types. Each adds its component to the object
// and links the handles by property name, so these strings must match the keys in the UI
// templates.
void ShopPanel::RegisterTemplateTypes(platform::TemplateComponents& types) {
    using ScreenTemplates::Link;
    using ScreenTemplates::LinkObject;
    types.Register("ShopPanel", [](platform::SceneObject& o, const platform::Json& p,
                                   const platform::AssetResolver&) -> platform::Status {
        auto* w = o.AddComponent<ShopPanel>();
        LinkObject(o, p, "main", w->main);
        Link(o, p, "shopSelector", w->shopSelector);
        Link(o, p, "goodsSelector", w->goodsSelector);
        return platform::Success();
    });
    types.Register("ShopCard", [](platform::SceneObject& o, const platform::Json& p,
                                  const platform::AssetResolver&) -> platform::Status {
        auto* c = o.AddComponent<ShopCard>();
        Link(o, p, "nameLabel", c->nameLabel);
        Link(o, p, "timeLimitLabel", c->timeLimitLabel);
        // The member's initial value is passed in along with the property name, so the defaults
        // live in the class declaration and not here.
        c->selectedColor = ShopTemplates::ColorOf(p, "selectedColor", c->selectedColor);
        c->unselectedColor = ShopTemplates::ColorOf(p, "unselectedColor", c->unselectedColor);
        return platform::Success();
    });
    types.Register("ShopGoodsCard", [](platform::SceneObject& o, const platform::Json& p,
                                       const platform::AssetResolver&) -> platform::Status {
        auto* c = o.AddComponent<ShopGoodsCard>();
        Link(o, p, "goodsSprite", c->goodsSprite);
        Link(o, p, "amountLabel", c->amountLabel);
        Link(o, p, "nameLabel", c->nameLabel);
        Link(o, p, "limitLabel", c->limitLabel);
        Link(o, p, "consumeSprite", c->consumeSprite);
        Link(o, p, "consumeAmountLabel", c->consumeAmountLabel);
        ScreenTemplates::LinkObject(o, p, "disableObject", c->disableObject);
        c->consumeEnoughColor = ShopTemplates::ColorOf(p, "consumeEnoughColor", c->consumeEnoughColor);
        c->consumeNotEnoughColor = ShopTemplates::ColorOf(p, "consumeNotEnoughColor", c->consumeNotEnoughColor);
        return platform::Success();
    });
}
