/*
 * Turns a player's request to draw or buy into a payment and a grant on that player's inventory.
 * MakeOffers fills the world's RewardWorld at registration; the handlers then read those offers,
 * and Lottery and BuyGoods finish their checks before they Spend, so nothing is paid on a refusal.
 * ShopsFor takes the bought counts off the limits both for listing and for buying, so the two
 * agree. SetLotteryBanners has to follow RegisterShopFunctions, because MakeOffers replaces the
 * lottery list.
 */
#include "tools/game_server/ShopFunctions.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "platform/core/JsonRecord.h"
#include "tools/game_server/CallParams.h"
#include "tools/game_server/Catalogue.h"
#include "tools/game_server/Inventory.h"
#include "tools/game_server/PlayerDataFunctions.h"
#include "tools/game_server/RewardFunctions.h"

namespace {

using platform::Json;
using Reply = GameServer::Reply;
using Kind = Catalogue::Kind;
using Records = ClientDataRecords;
using namespace params;

constexpr int kNoSuchOffer = -32;
constexpr int kNotEnough = -33;
constexpr int kSoldOut = -34;

// Price of a single draw: a combo of 10 draws costs 10 * 10 = 100 gems, with no discount.
constexpr int kLotteryGemCost = 10;
constexpr int kLotteryComboAmount = 10;
constexpr int kShopItemGoldPrice = 100;

using Caller = RewardCaller;

Reply GetLotteryList(const GameServer::Call& call) {
    Caller caller(call);
    if (!caller.player) return Refusal(kUnknownAccount, "unknown account");
    Json list = Json::array();
    for (const RewardWorld::Lottery& lottery : caller.rewards.lotteries)
        list.push_back(platform::ToJson(lottery.data));
    Json reply = Ok();
    reply["list"] = list;
    return Reply::Record(reply);
}

// Whether the player can pay `times` of the cost, and paying it.
bool CanPay(const Inventory& stock, const Records::ConsumeData& cost, int64_t times) {
    const Kind kind = Catalogue::KindOf(cost.type.value_or(""));
    // A cost without a type or with the amount 0 is free, whatever the player holds.
    if (!cost.type || cost.amount == 0) return true;
    // A negative amount is refused, as paying it would add to the balance. `times` is 64 bits
    // wide, so the product is too.
    return cost.amount >= 0 && stock.Has(kind, cost.id, cost.amount * times);
}

Reply Lottery(const GameServer::Call& call) {
    auto id = Integer(call.param, "id");
    auto isCombo = Boolean(call.param, "isCombo");
    auto amount = Integer(call.param, "amount");
    if (!id || !isCombo || !amount) return Refusal(kBadRequest, "id, isCombo and amount are needed");
    Caller caller(call);
    if (!caller.player) return Refusal(kUnknownAccount, "unknown account");
    auto& lotteries = caller.rewards.lotteries;
    auto lottery =
        std::find_if(lotteries.begin(), lotteries.end(), [&](const auto& l) { return l.data.id == *id; });
    // At least one positive weight is required here, because the distribution below has no defined
    // result when its weights add up to zero. This also covers an empty pool.
    if (lottery == lotteries.end() || std::none_of(lottery->pool.begin(), lottery->pool.end(),
                                                   [](const auto& prize) { return prize.weight > 0; }))
        return Refusal(kNoSuchOffer, "no such lottery");
    // The client's amount has to match the server's own count: 1 for a single draw, comboAmount
    // for a combo. With comboAmount 10, a combo asking for 5 is refused, and so is a lottery whose
    // comboAmount is below 1.
    const int draws = *isCombo ? lottery->data.comboAmount : 1;
    if (*amount != draws || draws < 1) return Refusal(kBadRequest, "amount does not fit the draw");
    Inventory stock = caller.Stock();
    const Records::ConsumeData cost = lottery->data.consume.value_or(Records::ConsumeData{});
    if (!CanPay(stock, cost, draws)) return Refusal(kNotEnough, "not enough to draw");
    // A free lottery passes CanPay but has nothing to take, so Spend is skipped. The cast comes
    // before the multiplication to keep the product from overflowing an int.
    if (cost.type && cost.amount > 0)
        stock.Spend(Catalogue::KindOf(*cost.type), cost.id, static_cast<int64_t>(cost.amount) * draws);

    // One weight per prize in pool order, since the drawn index is used on the pool directly.
    // Negative weights become 0, which the distribution needs and which makes those prizes
    // undrawable. Weights 3, 1 and -2 give chances of 3/4, 1/4 and 0.
    std::vector<int> weights;
    for (const RewardWorld::Prize& prize : lottery->pool)
        weights.push_back(std::max(prize.weight, 0));
    std::discrete_distribution<size_t> pick(weights.begin(), weights.end());
    std::vector<Records::Stuff> drawn;
    // Draws are made with replacement: the pool and its weights stay the same, so a combo can
    // yield one prize several times.
    for (int i = 0; i < draws; ++i) {
        const RewardWorld::Prize& prize = lottery->pool[pick(caller.rewards.random)];
        const Kind kind = Catalogue::KindOf(prize.type);
        auto granted = stock.Grant(kind, prize.id, prize.amount);
        // Where Grant returns no records, the prize itself is listed, so each draw shows up in
        // rewardList.
        if (granted.empty()) granted.push_back(Records::Stuff{"", prize.id, prize.amount});
        drawn.insert(drawn.end(), granted.begin(), granted.end());
    }
    Json reply = Ok();
    reply["rewardList"] = platform::ToJson(drawn);
    reply["updateList"] = stock.UpdateList();
    return Reply::Record(reply);
}

// The shops as this player sees them: each limit less what the player bought.
std::vector<Records::ShopData> ShopsFor(const RewardWorld& rewards, const RewardWorld::Player& mine) {
    // Works on a copy, so the shared shops keep their full limits for the other players.
    std::vector<Records::ShopData> shops = rewards.shops;
    for (auto& shop : shops)
        if (shop.goodsList)
            for (auto& goods : *shop.goodsList) {
                auto bought = mine.bought.find(goods.goodsID);
                // A negative limit means unlimited and is left as it is. With a limit of 5, 3
                // bought leaves 2, and 7 bought leaves 0 rather than -2, which would read as
                // unlimited.
                if (goods.limit >= 0 && bought != mine.bought.end())
                    goods.limit = std::max(goods.limit - bought->second, 0);
            }
    return shops;
}

Reply GetShopList(const GameServer::Call& call) {
    Caller caller(call);
    if (!caller.player) return Refusal(kUnknownAccount, "unknown account");
    Json reply = Ok();
    reply["shopList"] = platform::ToJson(ShopsFor(caller.rewards, caller.Mine()));
    return Reply::Record(reply);
}

Reply BuyGoods(const GameServer::Call& call) {
    auto goodsID = Integer(call.param, "goodsID");
    auto quantity = Integer(call.param, "quantity");
    if (!goodsID || !quantity || *quantity < 1)
        return Refusal(kBadRequest, "goodsID and a quantity of 1 or more");
    Caller caller(call);
    if (!caller.player) return Refusal(kUnknownAccount, "unknown account");
    RewardWorld::Player& mine = caller.Mine();
    // Holds a copy, because the list from ShopsFor is gone after the loop. The first match wins
    // when two shops carry the same goodsID.
    std::optional<Records::ShopData::GoodsData> found;
    for (const auto& shop : ShopsFor(caller.rewards, mine))
        if (shop.goodsList)
            for (const auto& goods : *shop.goodsList)
                if (!found && goods.goodsID == *goodsID) found = goods;
    if (!found || !found->goods || !found->price) return Refusal(kNoSuchOffer, "no such goods");
    // The limit is already reduced by earlier purchases, so at 0 even a quantity of 1 is refused.
    if (found->limit >= 0 && *quantity > found->limit) return Refusal(kSoldOut, "more than the limit allows");
    Inventory stock = caller.Stock();
    if (!CanPay(stock, *found->price, *quantity)) return Refusal(kNotEnough, "not enough to pay");
    const Kind paid = Catalogue::KindOf(found->price->type.value_or(""));
    stock.Spend(paid, found->price->id, static_cast<int64_t>(found->price->amount) * *quantity);
    const Kind kind = Catalogue::KindOf(found->goods->type.value_or(""));
    // The product is taken in 64 bits and capped at the largest int: 3 pieces times a quantity of
    // 1,000,000,000 is granted as 2,147,483,647.
    stock.Grant(kind, found->goods->id,
                static_cast<int>(
                    std::min<int64_t>(static_cast<int64_t>(found->goods->amount) * *quantity, INT32_MAX)));
    // Counted before the shops are listed again, so the reply already shows the lowered limit.
    // Unlimited goods are counted too.
    mine.bought[*goodsID] += *quantity;
    Json reply = Ok();
    reply["updateList"] = stock.UpdateList();
    reply["shopList"] = platform::ToJson(ShopsFor(caller.rewards, mine));
    return Reply::Record(reply);
}

}  // namespace

void RewardWorld::MakeOffers(const Catalogue& catalogue) {
    Lottery lottery;
    lottery.data.id = 1;
    lottery.data.consume = Records::ConsumeData{"gem", 0, kLotteryGemCost};
    lottery.data.comboAmount = kLotteryComboAmount;
    // Every row of the three tables becomes one prize of equal weight, so a larger table is drawn
    // from more often: 2 weapons, 1 armour and 1 card give each prize 1 chance in 4.
    for (const char* type : {"weapon", "armor", "card"}) {
        // Compared as std::string, since == on two char pointers would compare addresses.
        const auto& rows = std::string(type) == "weapon"  ? catalogue.weapons
                           : std::string(type) == "armor" ? catalogue.armor
                                                          : catalogue.cards;
        for (const auto& [id, row] : rows)
            lottery.pool.push_back(Prize{type, id, 1, 1});
    }
    lotteries = {lottery};

    Records::ShopData shop;
    shop.shopID = 1;
    shop.goodsList.emplace();
    for (const auto& [id, row] : catalogue.items) {
        Records::ShopData::GoodsData goods;
        // Numbered from 1 by position, so an item's goodsID depends on the order of the
        // catalogue's rows and is not the item's own id.
        goods.goodsID = static_cast<int>(shop.goodsList->size()) + 1;
        goods.price = Records::ConsumeData{"gold", 0, kShopItemGoldPrice};
        goods.goods = Records::ConsumeData{"item", id, 1};
        goods.limit = -1;
        shop.goodsList->push_back(goods);
    }
    shops = {shop};
}

void RegisterShopFunctions(GameServer& server) {
    // The offers are a snapshot: rows added to the Catalogue later do not appear until MakeOffers
    // runs again.
    server.WithWorld([](GameWorld& world) { world.Part<RewardWorld>().MakeOffers(world.Part<Catalogue>()); });
    server.Register("GetLotteryList", GetLotteryList);
    server.Register("Lottery", Lottery);
    server.Register("GetShopList", GetShopList);
    server.Register("BuyGoods", BuyGoods);
}

void SetLotteryBanners(GameServer& server, const std::vector<std::string>& addresses) {
    // Leaves the banners alone and keeps the modulo below from dividing by zero. With 3 lotteries
    // and 2 addresses, the third lottery gets the first address again.
    if (addresses.empty()) return;
    server.WithWorld([&](GameWorld& world) {
        auto& lotteries = world.Part<RewardWorld>().lotteries;
        for (size_t i = 0; i < lotteries.size(); ++i)
            lotteries[i].data.banner = addresses[i % addresses.size()];
    });
}
