#include "tools/game_server/RewardFunctions.h"

#include <algorithm>
#include <utility>

#include "game/data/player/TaskProgress.h"
#include "platform/core/DateTime.h"
#include "platform/core/JsonRecord.h"
#include "tools/game_server/CallParams.h"
#include "tools/game_server/Catalogue.h"
#include "tools/game_server/Inventory.h"
#include "tools/game_server/PlayerDataFunctions.h"

namespace {

using platform::Json;
using Reply = GameServer::Reply;
using Kind = Catalogue::Kind;
using Records = ClientDataRecords;
using namespace params;

constexpr int kNoSuchGift = -30;
constexpr int kTaskNotDone = -31;
constexpr int kNoSuchOffer = -32;
constexpr int kNotEnough = -33;
constexpr int kSoldOut = -34;

constexpr int kLotteryGemCost = 10;
constexpr int kLotteryComboAmount = 10;
constexpr int kShopItemGoldPrice = 100;

struct Caller {
    APIData::UserDataResponse* player = nullptr;
    PlayerWorld& players;
    const Catalogue& catalogue;
    RewardWorld& rewards;
    std::string uid;

    explicit Caller(const GameServer::Call& call)
        : players(call.world.Part<PlayerWorld>()),
          catalogue(call.world.Part<Catalogue>()),
          rewards(call.world.Part<RewardWorld>()),
          uid(CallersUID(call)) {
        player = players.PlayerOf(call.world, uid);
    }
    Inventory Stock() { return Inventory(players, *player, catalogue); }
    RewardWorld::Player& Mine() { return rewards.players[uid]; }
};

// Deadlines are date-times of the server's zone, as the clients read its time.
bool Expired(const GiftDataObject& gift, int64_t nowMilliseconds, int zoneHours) {
    if (gift.endTime.empty()) return false;
    auto end = platform::DateTime::Parse(gift.endTime);
    return end && *end < platform::DateTime::FromUnixMilliseconds(nowMilliseconds, zoneHours);
}

std::vector<GiftDataObject> LiveGifts(const Caller& caller, RewardWorld::Player& mine, int64_t now) {
    constexpr int kDefaultZoneHours = 8;
    int zone = caller.catalogue.Config("timeZone");
    if (zone == -1) zone = kDefaultZoneHours;
    std::erase_if(mine.gifts, [&](const GiftDataObject& gift) { return Expired(gift, now, zone); });
    return mine.gifts;
}

Reply GetGiftList(const GameServer::Call& call) {
    Caller caller(call);
    if (!caller.player) return Refusal(kUnknownAccount, "unknown account");
    Json reply = Ok();
    reply["giftList"] = platform::ToJson(LiveGifts(caller, caller.Mine(), call.world.NowUnixMilliseconds()));
    return Reply::Record(reply);
}

Reply ReceiveGifts(const GameServer::Call& call) {
    auto uuids = TextList(call.param, "uuid");
    if (!uuids || uuids->empty()) return Refusal(kBadRequest, "uuid names no gifts");
    Caller caller(call);
    if (!caller.player) return Refusal(kUnknownAccount, "unknown account");
    RewardWorld::Player& mine = caller.Mine();
    LiveGifts(caller, mine, call.world.NowUnixMilliseconds());
    std::vector<GiftDataObject> received;
    for (const std::string& uuid : *uuids) {
        auto gift =
            std::find_if(mine.gifts.begin(), mine.gifts.end(), [&](const auto& g) { return g.uuid == uuid; });
        if (gift == mine.gifts.end()) return Refusal(kNoSuchGift, "no such gift: " + uuid);
    }
    Inventory stock = caller.Stock();
    for (const std::string& uuid : *uuids) {
        auto gift =
            std::find_if(mine.gifts.begin(), mine.gifts.end(), [&](const auto& g) { return g.uuid == uuid; });
        if (gift == mine.gifts.end()) continue;  // named twice
        stock.Grant(Catalogue::KindOf(gift->type), gift->id, gift->amount);
        received.push_back(*gift);
        mine.gifts.erase(gift);
    }
    Json reply = Ok();
    reply["giftList"] = platform::ToJson(mine.gifts);
    reply["receivedList"] = platform::ToJson(received);
    reply["updateList"] = stock.UpdateList();
    return Reply::Record(reply);
}

// The tasks the player sees: not collected, and past their pre-task.
std::vector<TaskProgress> OpenTasks(const Catalogue& catalogue, const RewardWorld::Player& mine) {
    std::vector<TaskProgress> list;
    for (const Json& row : catalogue.tasks) {
        const int id = IntegerOf(row, "id");
        const int before = IntegerOf(row, "preTask");
        if (mine.tasksReceived.contains(id) || (before != 0 && !mine.tasksReceived.contains(before)))
            continue;
        TaskProgress progress;
        progress.id = id;
        auto counted = mine.taskCounts.find(id);
        progress.count = counted != mine.taskCounts.end()      ? counted->second
                         : TextOf(row, "condition") == "login" ? 1
                                                               : 0;
        list.push_back(progress);
    }
    return list;
}

const Json* TaskRow(const Catalogue& catalogue, int id) {
    for (const Json& row : catalogue.tasks)
        if (IntegerOf(row, "id") == id) return &row;
    return nullptr;
}

Reply GetTaskList(const GameServer::Call& call) {
    Caller caller(call);
    if (!caller.player) return Refusal(kUnknownAccount, "unknown account");
    Json reply = Ok();
    reply["taskList"] = platform::ToJson(OpenTasks(caller.catalogue, caller.Mine()));
    return Reply::Record(reply);
}

Reply ReceiveTaskGift(const GameServer::Call& call) {
    auto ids = IntegerList(call.param, "id");
    if (!ids || ids->empty()) return Refusal(kBadRequest, "id names no tasks");
    Caller caller(call);
    if (!caller.player) return Refusal(kUnknownAccount, "unknown account");
    RewardWorld::Player& mine = caller.Mine();
    const std::vector<TaskProgress> open = OpenTasks(caller.catalogue, mine);
    for (int id : *ids) {
        auto progress =
            std::find_if(open.begin(), open.end(), [&](const TaskProgress& p) { return p.id == id; });
        const Json* row = TaskRow(caller.catalogue, id);
        if (progress == open.end() || !row || progress->count < IntegerOf(*row, "amount"))
            return Refusal(kTaskNotDone, "task not finished: " + std::to_string(id));
    }
    Inventory stock = caller.Stock();
    std::vector<Records::Stuff> stuffs;
    for (int id : *ids) {
        if (!mine.tasksReceived.insert(id).second) continue;  // named twice
        const Json& row = *TaskRow(caller.catalogue, id);
        const Json gift = row.value("gift", Json::object());
        const int amount = IntegerOf(gift, "amount");
        const Kind kind = Catalogue::KindOf(TextOf(gift, "type"));
        for (auto& granted : stock.Grant(kind, IntegerOf(gift, "id"), amount))
            stuffs.push_back(granted);
        if (kind == Kind::Gold || kind == Kind::Gem)
            stuffs.push_back(Records::Stuff{"", IntegerOf(gift, "id"), amount});
        if (const int experience = IntegerOf(row, "experience"); experience > 0) {
            caller.player->userdata->experience += experience;
            stock.Touch("UserData");
        }
    }
    Json reply = Ok();
    reply["updateList"] = stock.UpdateList();
    reply["stuffs"] = platform::ToJson(stuffs);
    reply["taskList"] = platform::ToJson(OpenTasks(caller.catalogue, mine));
    return Reply::Record(reply);
}

bool AreaCleared(const Catalogue& catalogue, const Records::StageProgress& progress, int areaID) {
    auto stages = catalogue.stages.find(areaID);
    auto cleared = progress.find(std::to_string(areaID));
    if (stages == catalogue.stages.end() || stages->second.empty() || cleared == progress.end()) return false;
    return std::all_of(stages->second.begin(), stages->second.end(), [&](const Json& stage) {
        return cleared->second.contains(std::to_string(IntegerOf(stage, "id")));
    });
}

Reply GetAreaListAndProgress(const GameServer::Call& call) {
    Caller caller(call);
    if (!caller.player) return Refusal(kUnknownAccount, "unknown account");
    const Records::StageProgress& progress = caller.Mine().progress;
    std::vector<int> open;
    for (const Json& area : caller.catalogue.areas) {
        auto before = IntegerList(area, "prevArea").value_or(std::vector<int>{});
        if (std::all_of(before.begin(), before.end(),
                        [&](int id) { return AreaCleared(caller.catalogue, progress, id); }))
            open.push_back(IntegerOf(area, "id"));
    }
    Json reply = Ok();
    reply["openArea"] = open;
    reply["progress"] = platform::ToJson(progress);
    return Reply::Record(reply);
}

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
    if (lottery == lotteries.end() || std::none_of(lottery->pool.begin(), lottery->pool.end(),
                                                   [](const auto& prize) { return prize.weight > 0; }))
        return Refusal(kNoSuchOffer, "no such lottery");
    const int draws = *isCombo ? lottery->data.comboAmount : 1;
    if (*amount != draws || draws < 1) return Refusal(kBadRequest, "amount does not fit the draw");
    Inventory stock = caller.Stock();
    const Records::ConsumeData cost = lottery->data.consume.value_or(Records::ConsumeData{});
    if (!CanPay(stock, cost, draws)) return Refusal(kNotEnough, "not enough to draw");
    stock.Spend(Catalogue::KindOf(cost.type.value_or("")), cost.id,
                static_cast<int64_t>(cost.amount) * draws);

    std::vector<int> weights;
    for (const RewardWorld::Prize& prize : lottery->pool)
        weights.push_back(std::max(prize.weight, 0));
    std::discrete_distribution<size_t> pick(weights.begin(), weights.end());
    std::vector<Records::Stuff> drawn;
    for (int i = 0; i < draws; ++i) {
        const RewardWorld::Prize& prize = lottery->pool[pick(caller.rewards.random)];
        const Kind kind = Catalogue::KindOf(prize.type);
        auto granted = stock.Grant(kind, prize.id, prize.amount);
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
    std::vector<Records::ShopData> shops = rewards.shops;
    for (auto& shop : shops)
        if (shop.goodsList)
            for (auto& goods : *shop.goodsList) {
                auto bought = mine.bought.find(goods.goodsID);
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
    std::optional<Records::ShopData::GoodsData> found;
    for (const auto& shop : ShopsFor(caller.rewards, mine))
        if (shop.goodsList)
            for (const auto& goods : *shop.goodsList)
                if (!found && goods.goodsID == *goodsID) found = goods;
    if (!found || !found->goods || !found->price) return Refusal(kNoSuchOffer, "no such goods");
    if (found->limit >= 0 && *quantity > found->limit) return Refusal(kSoldOut, "more than the limit allows");
    Inventory stock = caller.Stock();
    if (!CanPay(stock, *found->price, *quantity)) return Refusal(kNotEnough, "not enough to pay");
    const Kind paid = Catalogue::KindOf(found->price->type.value_or(""));
    stock.Spend(paid, found->price->id, static_cast<int64_t>(found->price->amount) * *quantity);
    const Kind kind = Catalogue::KindOf(found->goods->type.value_or(""));
    stock.Grant(kind, found->goods->id,
                static_cast<int>(
                    std::min<int64_t>(static_cast<int64_t>(found->goods->amount) * *quantity, INT32_MAX)));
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
    for (const char* type : {"weapon", "armor", "card"}) {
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
        goods.goodsID = static_cast<int>(shop.goodsList->size()) + 1;
        goods.price = Records::ConsumeData{"gold", 0, kShopItemGoldPrice};
        goods.goods = Records::ConsumeData{"item", id, 1};
        goods.limit = -1;
        shop.goodsList->push_back(goods);
    }
    shops = {shop};
}

std::string RewardWorld::SendGift(const std::string& uid, GiftDataObject gift) {
    if (gift.uuid.empty()) gift.uuid = "gift-" + std::to_string(++giftsMade_);
    players[uid].gifts.push_back(gift);
    return gift.uuid;
}

void RewardWorld::RecordStars(const std::string& uid, int areaID, int stageID,
                              const std::vector<int>& stars) {
    std::vector<int>& kept = players[uid].progress[std::to_string(areaID)][std::to_string(stageID)];
    for (int star : stars)
        if (std::find(kept.begin(), kept.end(), star) == kept.end()) kept.push_back(star);
}

void RewardWorld::CountBattle(const Catalogue& catalogue, const std::string& uid, int areaID) {
    Player& player = players[uid];
    for (const Json& row : catalogue.tasks)
        if (TextOf(row, "condition") == "battle" && IntegerOf(row, "param2") == areaID)
            ++player.taskCounts[IntegerOf(row, "id")];
}

void RegisterRewardFunctions(GameServer& server) {
    server.WithWorld([](GameWorld& world) { world.Part<RewardWorld>().MakeOffers(world.Part<Catalogue>()); });
    server.Register("GetGiftList", GetGiftList);
    server.Register("ReceiveGifts", ReceiveGifts);
    server.Register("GetTaskList", GetTaskList);
    server.Register("ReceiveTaskGift", ReceiveTaskGift);
    server.Register("GetAreaListAndProgress", GetAreaListAndProgress);
    server.Register("GetLotteryList", GetLotteryList);
    server.Register("Lottery", Lottery);
    server.Register("GetShopList", GetShopList);
    server.Register("BuyGoods", BuyGoods);
}
