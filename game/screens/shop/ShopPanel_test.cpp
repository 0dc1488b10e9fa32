#include "game/screens/shop/ShopPanel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/services/ui/MsgBoxPanel.h"
#include "game/testing/ScreenBench.h"
#include "tools/game_server/PlayerDataFunctions.h"
#include "tools/game_server/RewardFunctions.h"
#include "tools/game_server/ShopFunctions.h"

namespace {

using Lines = std::vector<std::string>;
using Reply = GameServer::Reply;
using Records = ClientDataRecords;
using Goods = Records::ShopData::GoodsData;

// Builds one goods row. An empty price makes a row without a price, and a limit of -1 one without
// a cap.
Goods GoodsRow(int id, std::optional<Records::ConsumeData> price, Records::ConsumeData goods, int limit) {
    Goods row;
    row.goodsID = id;
    row.price = std::move(price);
    row.goods = goods;
    row.limit = limit;
    return row;
}

// The shop of the room against the stand-in: an item shop without an end and a limited shop, a player
// with 1000 gold and 200 gems.
class ShopWindowTest : public ::testing::Test {
protected:
    // Fills the world before the room is entered and the panel placed. The five goods of shop 1
    // each cover one case: payable without a cap, capped at 3, sold out, too expensive and without
    // a price.
    ShopWindowTest() {
        uid = bench.SignIn(0, "Tester");
        bench.server.WithWorld([&](GameWorld& world) {
            Records::ShopData items;
            items.shopID = 1;
            items.goodsList = std::vector<Goods>{
                GoodsRow(1, Records::ConsumeData{"gold", 0, 100}, {"item", 10000001, 5}, -1),
                GoodsRow(2, Records::ConsumeData{"gem", 0, 30}, {"card", 3000001, 1}, 3),
                GoodsRow(3, Records::ConsumeData{"gold", 0, 100}, {"item", 10000002, 1}, 0),
                GoodsRow(4, Records::ConsumeData{"gem", 0, 500}, {"item", 10000003, 1}, -1),
                GoodsRow(5, std::nullopt, {"item", 10000004, 1}, -1)};
            Records::ShopData limited;
            limited.shopID = 2;
            limited.time = TimePeriod("", "2030-05-06 07:08:00", std::nullopt, 0, 24);
            limited.goodsList = std::vector<Goods>{GoodsRow(6, Records::ConsumeData{"gold", 0, 10}, {"item", 10000005, 1}, -1)};
            world.Part<RewardWorld>().shops = {items, limited};
            APIData::UserDataResponse* player = world.Part<PlayerWorld>().PlayerOf(world, uid);
            // A failed ASSERT leaves only this lambda, not the constructor. The lambda is also
            // what makes the macro usable here, as it returns from the function around it.
            ASSERT_NE(player, nullptr);
            player->currency = Records::Currency{200, 0, 1000};
        });
        EXPECT_TRUE(bench.EnterRoom(0));
        shop = bench.Place<ShopPanel>(0, "Shop Panel");
    }

    void Open() {
        // Counted before opening, because the overlay count is already 0 at that moment and the
        // wait below could otherwise end before the request is made.
        const int asked = bench.server.CallCount("GetShopList");
        bench.On(0, [&] { shop->Open(nullptr); });
        ASSERT_TRUE(bench.StepUntil([&] { return bench.BusyCount(0) == 0 && bench.server.CallCount("GetShopList") > asked; }));
        bench.Seconds(0.6);
    }
    // Relies on SetupUID: a card's object is addressed below the list's grid by its shop or goods
    // ID.
    std::string CardPath(BaseScrollView* list, int uid) {
        return bench.PathOf(list->Grid->Object()) + "/" + std::to_string(uid);
    }
    void SelectShop(int id) {
        ASSERT_NE(bench.Tap(0, CardPath(shop->shopSelector.Get(), id)), nullptr);
        bench.Seconds(0.6);
    }
    MsgBoxPanel* Box() { return bench.On(0, [] { return LobbyMode::instance()->msgBoxPanel.Get(); }); }
    // Title and message joined by a bar, or an empty string while the box is hidden. Waits in the
    // tests use the empty string to mean that no box is open.
    std::string BoxText() {
        return bench.On(0, [&] {
            MsgBoxPanel* box = Box();
            return box->Object().ActiveInHierarchy() ? box->Title->Text() + "|" + box->Message->Text() : "";
        });
    }
    // Taps a goods card; the picker's largest quantity, or 0 without a picker.
    int Offer(int goodsID) {
        bench.Tap(0, CardPath(shop->goodsSelector.Get(), goodsID));
        bench.Seconds(0.3);
        // Any open box counts as a picker here, so a box left from an earlier step must be closed
        // before the next Offer.
        return BoxText().empty() ? 0 : bench.On(0, [&] { return Box()->maxUseCounts; });
    }
    // The picker starts at 1, so a quantity of 3 takes two steps up. It must already be open,
    // normally through Offer.
    void Buy(int quantity) {
        bench.On(0, [&] {
            for (int i = 1; i < quantity; ++i) Box()->AmountUp();
        });
        ASSERT_NE(bench.Tap(0, bench.PathOf(*Box()->YesButton)), nullptr);
    }
    ShopGoodsCard* GoodsCard(int goodsID) {
        return bench.On(0, [&] { return dynamic_cast<ShopGoodsCard*>(shop->goodsSelector->GetObject(std::to_string(goodsID))); });
    }
    void CloseBox() { bench.On(0, [&] { Box()->Close(); }); }

    ScreenBench bench;
    std::string uid;
    ShopPanel* shop = nullptr;
};

TEST_F(ShopWindowTest, TheShopsAndTheirGoodsShowPricesLimitsAndCovers) {
    Open();
    // Cells come in the reverse order of the server's rows, so shop 2 stands first. Shop 1 has no
    // period set and shows the text for a permanent shop, while shop 2 shows its end date.
    EXPECT_EQ(bench.Cells(0, shop->shopSelector.Get()), (Lines{"2: 限定商店 5/6 07:08結束", "1: 道具商店 常駐"}));
    // The last listed shop is selected.
    EXPECT_EQ(shop->shopID, 2);
    // The goods are drawn without a tap on any shop, which shows that the selection made by
    // SetupShop also reaches UpdateShop.
    EXPECT_EQ(bench.Cells(0, shop->goodsSelector.Get()), (Lines{"6: 防具強化石 x1 10"}));

    SelectShop(1);
    EXPECT_EQ(shop->shopID, 1);
    // The goods' own name, else the stuff's; "x" without a space; the limit unless it is -1; the cover
    // for a sold-out or unpayable entry; no price for goods without one.
    EXPECT_EQ(bench.Cells(0, shop->goodsSelector.Get()),
              (Lines{"5: 武器強化石 x1", "4: 星之碎片 x1 500 不可購買", "3: 高級強化石 x1 限購0 100 不可購買",
                     "2: 見習劍士 x1 限購3 30", "1: 強化石禮包 x5 100"}));
    bench.On(0, [&] {
        // Both amounts are compared with the colours in use: 500 gems against a balance of 200 is
        // red, 100 gold against 1000 is white.
        EXPECT_EQ(GoodsCard(4)->consumeAmountLabel->GetColor(), (platform::Color{1, 0, 0, 1}));
        EXPECT_EQ(GoodsCard(1)->consumeAmountLabel->GetColor(), (platform::Color{1, 1, 1, 1}));
    });

    // The picker goes up to the smaller of what the balance pays and the limit; nothing is offered for
    // a sold-out, unpayable or priceless entry.
    const struct {
        int goods;
        int most;
    } cases[] = {{1, 10}, {2, 3}, {3, 0}, {4, 0}, {5, 0}};
    // Goods 1: 1000 gold at 100 gives 10. Goods 2: 200 gems at 30 would give 6, but the limit
    // makes it 3. Goods 3 has a limit of 0, goods 4 costs more than the balance, and goods 5 has
    // no price to divide by.
    for (const auto& c : cases) {
        EXPECT_EQ(Offer(c.goods), c.most) << c.goods;
        if (c.most > 0) {
            EXPECT_EQ(BoxText(), "購買|要買幾個？");
        }
        // Closed after each case, or the next Offer would read this picker's quantity as its own.
        CloseBox();
    }
    // Opening and closing pickers must not send a purchase or leave an overlay open.
    EXPECT_EQ(bench.server.CallCount("BuyGoods"), 0);
    EXPECT_EQ(bench.BusyCount(0), 0);
}

TEST_F(ShopWindowTest, BuyingWithinTheLimitRedrawsTheGoodsAndTellsTheResult) {
    Open();
    SelectShop(1);
    // The limit decides here, since the 200 gems would pay for six.
    ASSERT_EQ(Offer(2), 3);
    Buy(2);
    ASSERT_TRUE(bench.StepUntil([&] { return BoxText() == "購買完成|已放入背包" && bench.BusyCount(0) == 0; }));
    platform::Json bought;
    // Keeps the parameters of the last BuyGoods call, to check that the ID and the picked quantity
    // both reach the server.
    for (const auto& call : bench.server.Calls())
        if (call.function == "BuyGoods") bought = call.Param();
    EXPECT_EQ(bought.at("goodsID"), 2);
    EXPECT_EQ(bought.at("quantity"), 2);
    bench.Seconds(0.6);
    // The same shop, with the limit left; the refresh brings the cards and the gems.
    EXPECT_EQ(shop->shopID, 1);
    // Index 3 is goods 2, because the cells run from goods 5 down to goods 1. The limit has gone
    // from 3 to 1 through the rows in the purchase reply.
    EXPECT_EQ(bench.Cells(0, shop->goodsSelector.Get())[3], "2: 見習劍士 x1 限購1 30");
    bench.On(0, [] {
        // Two cards at 30 gems each: 200 - 60 = 140.
        EXPECT_EQ(ClientData::instance().currency->gem, 140);
        EXPECT_EQ(ClientData::instance().card->size(), 3u);
    });
    CloseBox();

    // The last one: the card is then covered and takes no more taps.
    ASSERT_EQ(Offer(2), 1);
    Buy(1);
    ASSERT_TRUE(bench.StepUntil([&] { return BoxText() == "購買完成|已放入背包" && bench.BusyCount(0) == 0; }));
    CloseBox();
    bench.Seconds(0.6);
    EXPECT_EQ(bench.Cells(0, shop->goodsSelector.Get())[3], "2: 見習劍士 x1 限購0 30 不可購買");
    // Only the limit stops this one. The 110 gems left would still pay for three.
    EXPECT_EQ(Offer(2), 0);

    // Ten packs of five for all the gold.
    ASSERT_EQ(Offer(1), 10);
    Buy(10);
    ASSERT_TRUE(bench.StepUntil([&] { return BoxText() == "購買完成|已放入背包" && bench.BusyCount(0) == 0; }));
    CloseBox();
    // The result box doesn't wait for the player data, so the new gold balance is polled for
    // rather than read at once.
    ASSERT_TRUE(bench.StepUntil([&] { return bench.On(0, [] { return ClientData::instance().currency->gold == 0; }); }));
    // Ten to start with.
    bench.On(0, [] { EXPECT_EQ(ClientData::instance().ItemAmount(10000001), 60); });
    EXPECT_EQ(bench.BusyCount(0), 0);
}

// Runs through the failures in turn on one window. A handler registered for one step stays in
// force until it is replaced, so the order of the steps matters.
TEST_F(ShopWindowTest, RefusedOrFailedRepliesShowTheirBoxAndCloseTheWindow) {
    // The list is refused.
    bench.server.Register("GetShopList", [](const GameServer::Call&) {
        return Reply::Text(R"({"errorCode":-2,"result":"closed"})");
    });
    bench.On(0, [&] { shop->Open(nullptr); });
    ASSERT_TRUE(bench.StepUntil([&] { return !BoxText().empty(); }));
    // The message is the caption for the failed request, a line break, and the result text the
    // server sent.
    EXPECT_EQ(BoxText(), "系統|讀取商店失敗\nclosed");
    EXPECT_FALSE(shop->IsOpen());
    EXPECT_EQ(bench.BusyCount(0), 0);
    CloseBox();

    // An empty list: no shop, no goods.
    bench.server.Register("GetShopList", [](const GameServer::Call&) { return Reply::Text(R"({"errorCode":0})"); });
    // A successful reply without shopList is handled as an empty list, and shopID keeps the -1
    // that opening gave it.
    Open();
    EXPECT_TRUE(bench.Cells(0, shop->shopSelector.Get()).empty());
    EXPECT_TRUE(bench.Cells(0, shop->goodsSelector.Get()).empty());
    EXPECT_EQ(shop->shopID, -1);

    // Past the limit: the window still offers one that the server has sold meanwhile.
    RegisterShopFunctions(bench.server);
    bench.server.WithWorld([&](GameWorld& world) {
        world.Part<RewardWorld>().shops = {Records::ShopData{}};
        auto& only = world.Part<RewardWorld>().shops[0];
        only.shopID = 1;
        only.goodsList = std::vector<Goods>{GoodsRow(2, Records::ConsumeData{"gem", 0, 30}, {"card", 3000001, 1}, 3)};
    });
    Open();
    // Changed after the list was fetched, so the client still holds a limit of 3 and offers it,
    // while the server counts three as already bought.
    bench.server.WithWorld([&](GameWorld& world) { world.Part<RewardWorld>().players[uid].bought[2] = 3; });
    ASSERT_EQ(Offer(2), 3);
    Buy(1);
    ASSERT_TRUE(bench.StepUntil([&] { return BoxText().rfind("系統", 0) == 0; }));
    EXPECT_EQ(BoxText(), "系統|購買失敗\nmore than the limit allows");
    EXPECT_FALSE(shop->IsOpen());
    EXPECT_EQ(bench.BusyCount(0), 0);
    CloseBox();

    // Past the balance, an empty answer, and what is no answer.
    bench.server.WithWorld([&](GameWorld& world) { world.Part<RewardWorld>().players[uid].bought.clear(); });
    const struct {
        std::string reply;  // empty: the stand-in's own answer
        std::string box;
    } cases[] = {
        {"", "系統|購買失敗\nnot enough to pay"},
        {"empty", "系統|伺服器沒有回應"},
        {"{[", "系統|購買失敗"},
    };
    for (const auto& c : cases) {
        Open();
        // Asked before the server's balance is cut. The client still counts 200 gems and offers 3,
        // while the server will find 10 gems against a price of 30.
        ASSERT_EQ(Offer(2), 3) << c.box;
        if (c.reply.empty()) {
            // Spent elsewhere meanwhile.
            bench.server.WithWorld([&](GameWorld& world) {
                world.Part<PlayerWorld>().PlayerOf(world, uid)->currency = Records::Currency{10, 0, 0};
            });
        } else {
            bench.server.Register("BuyGoods", [reply = c.reply](const GameServer::Call&) {
                return Reply::Text(reply == "empty" ? "" : reply);
            });
        }
        Buy(1);
        ASSERT_TRUE(bench.StepUntil([&] { return BoxText().rfind("系統", 0) == 0; })) << c.box;
        EXPECT_EQ(BoxText(), c.box);
        EXPECT_FALSE(shop->IsOpen());
        EXPECT_EQ(bench.BusyCount(0), 0);
        CloseBox();
        // Restores the server's balance for the next case.
        bench.server.WithWorld([&](GameWorld& world) {
            world.Part<PlayerWorld>().PlayerOf(world, uid)->currency = Records::Currency{200, 0, 1000};
        });
    }

    // The purchase goes through but its refresh fails: the result is told and the overlay closes.
    RegisterShopFunctions(bench.server);
    bench.server.WithWorld([&](GameWorld& world) {
        world.Part<RewardWorld>().shops = {Records::ShopData{}};
        auto& only = world.Part<RewardWorld>().shops[0];
        only.shopID = 1;
        only.goodsList = std::vector<Goods>{GoodsRow(1, Records::ConsumeData{"gold", 0, 100}, {"item", 10000001, 5}, -1)};
    });
    Open();
    bench.server.Register("GetUserData", [](const GameServer::Call&) { return Reply::Text(R"({"errorCode":-9,"result":"x"})"); });
    // Earlier steps have already called BuyGoods, so the wait compares with this count instead of
    // a fixed number.
    const int bought = bench.server.CallCount("BuyGoods");
    ASSERT_EQ(Offer(1), 10);
    Buy(1);
    ASSERT_TRUE(bench.StepUntil([&] {
        return bench.server.CallCount("BuyGoods") == bought + 1 && bench.server.CallCount("GetUserData") > 0 &&
               bench.BusyCount(0) == 0;
    }));
    bench.Seconds(1);
    // Checked again after a further second. The purchase and its refresh each opened the overlay,
    // and a failed refresh must still close its share.
    EXPECT_EQ(bench.BusyCount(0), 0);
}

TEST_F(ShopWindowTest, APurchaseKeepsTheGoodsWhereTheyWereScrolledAndANewSelectionStartsAtTheTop) {
    // Twelve cheap rows make the goods list longer than its view, so there is something to scroll.
    // They are set before opening, as the window draws what it fetched.
    bench.server.WithWorld([&](GameWorld& world) {
        auto& goods = *world.Part<RewardWorld>().shops[0].goodsList;
        goods.clear();
        for (int id = 1; id <= 12; ++id)
            goods.push_back(GoodsRow(id, Records::ConsumeData{"gold", 0, 10}, {"item", 10000001, 1}, -1));
    });
    Open();
    // Needed because opening selects shop 2, and the long list belongs to shop 1.
    SelectShop(1);
    auto bar = [&] {
        return bench.On(0, [&] { return shop->goodsSelector->ScrollView->verticalScrollBar->Value(); });
    };
    EXPECT_FLOAT_EQ(bar(), 0);
    bench.On(0, [&] { shop->goodsSelector->ScrollView->SetDragAmount(0, 1, true); });
    bench.Seconds(0.2);
    const float scrolled = bar();
    // Makes sure the list really moved. A bar still near 0 would let the later comparison pass
    // even if a purchase jumped to the top.
    ASSERT_GT(scrolled, 0.5f);
    // The first card, now off the top of the view.
    bench.On(0, [&] { shop->SelectGoods(GoodsCard(1)); });
    Buy(1);
    ASSERT_TRUE(bench.StepUntil([&] { return BoxText() == "購買完成|已放入背包" && bench.BusyCount(0) == 0; }));
    bench.Seconds(0.6);
    // UpdateShop refreshes with 2 after a purchase, so the bar stays where it was, within a small
    // tolerance.
    EXPECT_NEAR(bar(), scrolled, 0.01);
    CloseBox();
    // Goes by way of shop 2 so that shop 1 is newly selected, which refreshes with 1 and puts the
    // bar back to 0.
    SelectShop(2);
    SelectShop(1);
    EXPECT_FLOAT_EQ(bar(), 0);
}

}  // namespace
