#pragma once
// The shop: the shops the server lists as cards (the last listed shop selected on every open), the goods
// of the selected shop with their prices, limits and covers, and the purchase of a chosen quantity of one
// goods entry. After a purchase the goods are redrawn from the server's new rows in place, keeping the
// scroll position. Both lists reuse their cards by index and hide the surplus ones.
//
//   lobby->OpenShopPanel();             // made once from "Shop Panel", closed, then Open(nothing)
//   shop->SelectGoods(card);            // a goods card's button: the quantity picker, then "BuyGoods"
#include <functional>
#include <optional>
#include <string>

#include "game/data/assets/FileManager.h"
#include "game/data/player/ClientDataRecords.h"
#include "game/screens/ScreenWindow.h"
#include "game/services/ui/BaseScrollView.h"
#include "game/services/ui/BaseScrollViewObject.h"
#include "platform/core/Math.h"
#include "platform/engine/Handle.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/AtlasImage.h"

namespace platform {
class OperationTable;
class TemplateComponents;
}  // namespace platform

class ServerResponseObject;

class ShopCard : public BaseScrollViewObject {
public:
    using ClickCallback = std::function<void(ShopCard* card, bool on)>;

    platform::Handle<platform::TextLabel> nameLabel;
    platform::Handle<platform::TextLabel> timeLimitLabel;
    platform::Color selectedColor = platform::Color::White();
    platform::Color unselectedColor = platform::Color::White();
    std::optional<ClientDataRecords::ShopData> shopData;
    ClickCallback clickCallback;
    static constexpr auto CopyMembers() {
        using C = ShopCard;
        return std::tuple_cat(BaseScrollViewObject::CopyMembers(),
                              platform::CopyRemapped(&C::nameLabel, &C::timeLimitLabel),
                              platform::CopyFresh(&C::clickCallback));
    }

    void Open(const std::optional<ClientDataRecords::ShopData>& shop, ClickCallback callback);
    // The card's toggle, with its new state.
    void OnButtonClick(bool on);
    static void DeclareOperations(platform::OperationTable& ops);
};

class ShopGoodsCard : public BaseScrollViewObject {
public:
    using ClickCallback = std::function<void(ShopGoodsCard* card)>;
    using GoodsData = ClientDataRecords::ShopData::GoodsData;

    platform::Handle<platform::AtlasImage> goodsSprite;
    platform::Handle<platform::TextLabel> amountLabel;
    platform::Handle<platform::TextLabel> nameLabel;
    platform::Handle<platform::TextLabel> limitLabel;
    platform::Handle<platform::AtlasImage> consumeSprite;
    platform::Handle<platform::TextLabel> consumeAmountLabel;
    platform::Handle<platform::SceneObject> disableObject;
    platform::Color consumeEnoughColor = platform::Color::White();
    platform::Color consumeNotEnoughColor = platform::Color{1, 0, 0, 1};
    std::optional<GoodsData> goodsData;
    ClickCallback clickCallback;
    static constexpr auto CopyMembers() {
        using C = ShopGoodsCard;
        return std::tuple_cat(BaseScrollViewObject::CopyMembers(),
                              platform::CopyRemapped(&C::goodsSprite, &C::amountLabel, &C::nameLabel, &C::limitLabel,
                                                     &C::consumeSprite, &C::consumeAmountLabel, &C::disableObject),
                              platform::CopyFresh(&C::clickCallback));
    }

    void Open(const std::optional<GoodsData>& goods, ClickCallback callback);
    // The card's button.
    void OnButtonClick();
    static void DeclareOperations(platform::OperationTable& ops);
};

class ShopPanel : public ScreenWindow {
public:
    platform::Handle<platform::SceneObject> main;
    platform::Handle<BaseScrollView> shopSelector;
    FileManager::TemplatePtr shopPrefab;
    platform::Handle<BaseScrollView> goodsSelector;
    FileManager::TemplatePtr goodsPrefab;
    std::optional<ClientDataRecords::ShopData> shopData;
    int shopID = -1;
    static constexpr auto CopyMembers() {
        using S = ShopPanel;
        return std::tuple_cat(platform::CopyRemapped(&S::main, &S::shopSelector, &S::goodsSelector),
                              platform::CopyFresh(&S::shopPrefab, &S::goodsPrefab));
    }

    void Open(CloseCallback closeCallback);
    void SelectShop(ShopCard* card, bool on);
    void UpdateShop(int id, int toTop);
    void SelectGoods(ShopGoodsCard* card);

    void GetShopListCallback(const ServerResponseObject& response);
    void BuyGoodsCallback(const ServerResponseObject& response);
    void SetupShop();

    static void DeclareOperations(platform::OperationTable& ops);
    static void RegisterTemplateTypes(platform::TemplateComponents& types);

private:
    void Fail(const std::string& text);
    // The list view's item template, loaded from the UI template of that name when the view has none.
    static bool EnsureItemTemplate(BaseScrollView& list, FileManager::TemplatePtr& kept, const char* templateName);
};
