#pragma once
// Reply records of the gift box, the tasks, the quest map's progress, the lottery and the shop.
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "game/data/player/ClientDataRecords.h"
#include "game/data/player/TaskProgress.h"
#include "game/screens/GiftDataObject.h"
#include "game/server/api/Response.h"

namespace APIData {

// "GetGiftList": the gifts waiting in the box.
struct GetGiftListResult : Response {
    std::optional<std::vector<GiftDataObject>> giftList;

    static constexpr auto JsonMembers() {
        return std::tuple_cat(Response::JsonMembers(),
                              std::make_tuple(platform::JsonField("giftList", &GetGiftListResult::giftList)));
    }
};

// "ReceiveGifts".
struct ReceiveGiftsResult : Response {
    // Still in the box after the collection.
    std::optional<std::vector<GiftDataObject>> giftList;
    // Collected by this request.
    std::optional<std::vector<GiftDataObject>> receivedList;
    std::optional<std::vector<std::string>> updateList;

    static constexpr auto JsonMembers() {
        using R = ReceiveGiftsResult;
        return std::tuple_cat(Response::JsonMembers(),
                              std::make_tuple(platform::JsonField("giftList", &R::giftList),
                                              platform::JsonField("receivedList", &R::receivedList),
                                              platform::JsonField("updateList", &R::updateList)));
    }
};

// "GetTaskList": the player's progress per task.
struct GetTaskListResponse : Response {
    std::optional<std::vector<TaskProgress>> taskList;

    static constexpr auto JsonMembers() {
        return std::tuple_cat(Response::JsonMembers(), std::make_tuple(platform::JsonField(
                                                           "taskList", &GetTaskListResponse::taskList)));
    }
};

// "ReceiveTaskGift".
struct ReceiveTaskGiftResponse : Response {
    std::optional<std::vector<std::string>> updateList;
    // The rewards granted.
    std::optional<std::vector<ClientDataRecords::Stuff>> stuffs;
    // The progress after the collection.
    std::optional<std::vector<TaskProgress>> taskList;

    static constexpr auto JsonMembers() {
        using R = ReceiveTaskGiftResponse;
        return std::tuple_cat(Response::JsonMembers(),
                              std::make_tuple(platform::JsonField("updateList", &R::updateList),
                                              platform::JsonField("stuffs", &R::stuffs),
                                              platform::JsonField("taskList", &R::taskList)));
    }
};

// "GetAreaListAndProgress".
struct AreaListAndProgressResponse : Response {
    // The quest areas open to the player.
    std::optional<std::vector<int>> openArea;
    // Area id → stage id (decimal texts) → star-condition kinds achieved; a cleared stage is a key even
    // with no star.
    std::optional<ClientDataRecords::StageProgress> progress;

    static constexpr auto JsonMembers() {
        using R = AreaListAndProgressResponse;
        return std::tuple_cat(Response::JsonMembers(),
                              std::make_tuple(platform::JsonField("openArea", &R::openArea),
                                              platform::JsonField("progress", &R::progress)));
    }
};

// "GetLotteryList": the lotteries on offer.
struct GetLotteryListResponse : Response {
    std::optional<std::vector<ClientDataRecords::LotteryData>> list;

    static constexpr auto JsonMembers() {
        return std::tuple_cat(Response::JsonMembers(),
                              std::make_tuple(platform::JsonField("list", &GetLotteryListResponse::list)));
    }
};

// "Lottery".
struct LotteryResponse : Response {
    // What the draw yielded, in draw order.
    std::optional<std::vector<ClientDataRecords::Stuff>> rewardList;
    std::optional<std::vector<std::string>> updateList;

    static constexpr auto JsonMembers() {
        return std::tuple_cat(
            Response::JsonMembers(),
            std::make_tuple(platform::JsonField("rewardList", &LotteryResponse::rewardList),
                            platform::JsonField("updateList", &LotteryResponse::updateList)));
    }
};

// "GetShopList": the shops with their goods.
struct GetShopListResponse : Response {
    std::optional<std::vector<ClientDataRecords::ShopData>> shopList;

    static constexpr auto JsonMembers() {
        return std::tuple_cat(Response::JsonMembers(), std::make_tuple(platform::JsonField(
                                                           "shopList", &GetShopListResponse::shopList)));
    }
};

// "BuyGoods".
struct BuyGoodsResponse : Response {
    std::optional<std::vector<std::string>> updateList;
    // The shops after the purchase, with the limits left.
    std::optional<std::vector<ClientDataRecords::ShopData>> shopList;

    static constexpr auto JsonMembers() {
        return std::tuple_cat(
            Response::JsonMembers(),
            std::make_tuple(platform::JsonField("updateList", &BuyGoodsResponse::updateList),
                            platform::JsonField("shopList", &BuyGoodsResponse::shopList)));
    }
};

}  // namespace APIData
