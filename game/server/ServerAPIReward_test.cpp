/*
 * Runs the reward operations against the test bed's game server and checks both the request text
 * and its effects. A test prepares the server's RewardWorld where needed, starts an operation
 * through RunAndJudge, and reads the verdict and the typed record. The client's cached data does
 * not follow by itself: Refresh has to load the tables named in updateList before data() shows new
 * balances or items. Several expected numbers build on the starting account and on earlier steps
 * of the same test, so the steps cannot be reordered freely.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/server/api/RewardRecords.h"
#include "game/testing/OperationTest.h"
#include "tools/game_server/BattleFunctions.h"
#include "tools/game_server/RewardFunctions.h"

namespace {

using Records = ClientDataRecords;

GiftDataObject Gift(std::string type, int id, int amount, std::string endTime = "") {
    GiftDataObject gift;
    gift.from = "系統";
    gift.type = std::move(type);
    gift.id = id;
    gift.amount = amount;
    gift.endTime = std::move(endTime);
    return gift;
}

class RewardOperationsTest : public OperationTest {
protected:
    // Puts the gift straight into the server's world for the signed-in player. The returned string
    // is the uuid that ReceiveGifts expects.
    std::string SendGift(GiftDataObject gift) {
        return bed.In<RewardWorld>([&](RewardWorld& rewards) { return rewards.SendGift(myUID, gift); });
    }
    // Reads the client's cache and not the server, so a Refresh must come first if the amount may
    // have changed. An item that is not listed counts as 0.
    int CachedItem(int id) {
        for (const auto& item : *data().item)
            if (item.id == id) return item.amount;
        return 0;
    }
    // The pointer points into the caller's list and is valid only while that reply record lives.
    // Null means the task is not listed, so callers check it before reading count.
    const TaskProgress* Task(const std::vector<TaskProgress>& list, int id) {
        auto it = std::find_if(list.begin(), list.end(), [&](const TaskProgress& t) { return t.id == id; });
        return it == list.end() ? nullptr : &*it;
    }
};

TEST_F(RewardOperationsTest, EachOperationPutsItsKeysOnTheWireInOrder) {
    // The fragment has no braces, so a case can place it before the operation's own keys or after
    // them.
    const std::string uid = R"("UID":")" + myUID + R"(")";
    struct Case {
        const char* function;
        std::function<void(ServerAPI::callback_sro)> start;
        std::string sent;
    };
    const Case cases[] = {
        // The gift box names no UID of its own: the transport adds it after the operation's keys.
        {"GetGiftList", [](auto cb) { ServerAPI::GetGiftList(cb); }, "{" + uid + "}"},
        {"ReceiveGifts",
         [](auto cb) {
             ServerAPI::ReceiveGifts({"g-1", "g-2"}, cb);
         },
         R"({"uuid":["g-1","g-2"],)" + uid + "}"},
        {"GetTaskList", [](auto cb) { ServerAPI::GetTaskList(cb); }, "{" + uid + "}"},
        {"ReceiveTaskGift",
         [](auto cb) {
             ServerAPI::ReceiveTaskGift({1, 3}, cb);
         },
         "{" + uid + R"(,"id":[1,3]})"},
        {"GetAreaListAndProgress", [](auto cb) { ServerAPI::GetAreaListAndProgress(cb); }, "{" + uid + "}"},
        {"GetLotteryList", [](auto cb) { ServerAPI::GetLotteryList(cb); }, "{" + uid + "}"},
        {"Lottery", [](auto cb) { ServerAPI::Lottery(1, true, 10, cb); },
         "{" + uid + R"(,"id":1,"isCombo":true,"amount":10})"},
        {"GetShopList", [](auto cb) { ServerAPI::GetShopList(cb); }, "{" + uid + "}"},
        {"BuyGoods", [](auto cb) { ServerAPI::BuyGoods(7, 3, cb); },
         "{" + uid + R"(,"goodsID":7,"quantity":3})"},
    };
    // Clearing the recorded calls in each round makes sure that the text compared below belongs to
    // this operation.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        bed.server.ClearCalls();
        ASSERT_TRUE(Run(c.start));
        EXPECT_EQ(SentWithoutToken(c.function), c.sent);
    }
}

TEST_F(RewardOperationsTest, CollectedGiftsLeaveTheBoxAndReachThePlayerAndExpiredOnesAreGone) {
    const std::string gold = SendGift(Gift("gold", 0, 300));
    const std::string sword = SendGift(Gift("weapon", 1000002, 1, "2099-01-01 00:00:00"));
    // This gift's end time has long passed. Three gifts are sent, and the box is expected to list
    // two.
    SendGift(Gift("item", 10000001, 5, "2000-01-01 00:00:00"));
    auto box = RunAndJudge<APIData::GetGiftListResult>([](auto cb) { ServerAPI::GetGiftList(cb); });
    ASSERT_EQ(box.verdict, Verdict::Success);
    ASSERT_EQ(box.record->giftList->size(), 2u);
    // The sender's name is not ASCII, so this also shows that the text survives the trip through
    // the reply.
    EXPECT_EQ(box.record->giftList->at(0).from, "系統");

    // One valid uuid is paired with an unknown one. The gold must not be paid out here, because
    // the next call collects the same uuid and expects it still to be in the box.
    auto unknown = RunAndJudge<APIData::ReceiveGiftsResult>([&](auto cb) {
        ServerAPI::ReceiveGifts({gold, "nothing"}, cb);
    });
    EXPECT_EQ(unknown.verdict, Verdict::Refused) << "all or nothing";

    auto got = RunAndJudge<APIData::ReceiveGiftsResult>([&](auto cb) {
        ServerAPI::ReceiveGifts({gold, sword}, cb);
    });
    ASSERT_EQ(got.verdict, Verdict::Success);
    EXPECT_TRUE(got.record->giftList->empty());
    ASSERT_EQ(got.record->receivedList->size(), 2u);
    // One table name for each kind of gift collected: the gold changes Currency and the sword
    // changes Weapon. "Item" is absent because the expired gift was never granted.
    EXPECT_EQ(*got.record->updateList, (std::vector<std::string>{"Currency", "Weapon"}));
    ASSERT_TRUE(Refresh(*got.record->updateList));
    // The account starts with 5000 gold, and the gift adds 300.
    EXPECT_EQ(data().currency->gold, 5300);
    EXPECT_EQ(data().weapon->size(), 11u);
    // The new weapon is expected at the end of the refreshed list, after the ten that were there
    // before.
    EXPECT_EQ(data().weapon->back().id, 1000002);
}

TEST_F(RewardOperationsTest, FinishedTasksGiveTheirGiftOnceAndOpenTheTasksThatFollow) {
    auto tasks = RunAndJudge<APIData::GetTaskListResponse>([](auto cb) { ServerAPI::GetTaskList(cb); });
    ASSERT_EQ(tasks.verdict, Verdict::Success);
    // Task 1 (log in once) is done; task 3 waits for it.
    ASSERT_NE(Task(*tasks.record->taskList, 1), nullptr);
    EXPECT_EQ(Task(*tasks.record->taskList, 1)->count, 1);
    // A task that still waits for another is left out of the list altogether, unlike task 2, which
    // is listed with a count of 0.
    EXPECT_EQ(Task(*tasks.record->taskList, 3), nullptr);
    ASSERT_NE(Task(*tasks.record->taskList, 2), nullptr);
    EXPECT_EQ(Task(*tasks.record->taskList, 2)->count, 0);

    // Task 1 alone could be claimed, but the unfinished task 2 makes the whole request fail. The
    // claim below relies on task 1 still being open after this refusal.
    auto early = RunAndJudge<APIData::ReceiveTaskGiftResponse>([](auto cb) {
        ServerAPI::ReceiveTaskGift({1, 2}, cb);
    });
    EXPECT_EQ(early.verdict, Verdict::Refused) << "task 2 is not finished";

    auto got =
        RunAndJudge<APIData::ReceiveTaskGiftResponse>([](auto cb) { ServerAPI::ReceiveTaskGift({1}, cb); });
    ASSERT_EQ(got.verdict, Verdict::Success);
    // Claiming removes task 1 from the returned list and brings in task 3, so the screen needs no
    // second GetTaskList.
    EXPECT_EQ(Task(*got.record->taskList, 1), nullptr);
    EXPECT_NE(Task(*got.record->taskList, 3), nullptr);
    ASSERT_TRUE(Refresh(*got.record->updateList));
    // 5000 gold at the start plus 500 from the task. The same gift also gives the 10 experience
    // checked next.
    EXPECT_EQ(data().currency->gold, 5500);
    EXPECT_EQ(data().userdata->experience, 10);
    // The claimed task is gone, so asking again is refused and does not pay twice.
    EXPECT_EQ(RunAndJudge<APIData::ReceiveTaskGiftResponse>([](auto cb) {
                  ServerAPI::ReceiveTaskGift({1}, cb);
              }).verdict,
              Verdict::Refused);

    // Three battles won in the forest finish task 2.
    for (int i = 0; i < 3; ++i) {
        // Each round uses its own room name but the same area and stage, so repeated wins on one
        // stage count towards the task.
        const std::string room = "room-" + std::to_string(i);
        ASSERT_TRUE(Run([&](auto cb) { ServerAPI::EnterBattle(room, {}, 8000001, 1, cb); }));
        ASSERT_TRUE(Run([&](auto cb) { ServerAPI::ExitBattle(room, {}, "", cb); }));
    }
    // Nothing reports the progress to the task list from here. The server counts the wins itself
    // when the battles are exited.
    auto battles =
        RunAndJudge<APIData::ReceiveTaskGiftResponse>([](auto cb) { ServerAPI::ReceiveTaskGift({2}, cb); });
    ASSERT_EQ(battles.verdict, Verdict::Success);
    ASSERT_EQ(battles.record->stuffs->size(), 1u);
    EXPECT_EQ(battles.record->stuffs->at(0).id, 10000001);
    EXPECT_EQ(battles.record->stuffs->at(0).amount, 2);
}

TEST_F(RewardOperationsTest, ClearingEveryStageOfAnAreaOpensTheNextAndStarsAreKeptPerStage) {
    auto before = RunAndJudge<APIData::AreaListAndProgressResponse>(
        [](auto cb) { ServerAPI::GetAreaListAndProgress(cb); });
    ASSERT_EQ(before.verdict, Verdict::Success);
    EXPECT_EQ(*before.record->openArea, std::vector<int>{8000001});
    EXPECT_TRUE(before.record->progress->empty());

    // The inner lists are the stars earned on stages 1, 2 and 3, read below as stars[stage - 1].
    // Stage 2 is won without a star on purpose.
    const std::vector<std::vector<int>> stars = {{1, 6}, {}, {5}};
    for (int stage = 1; stage <= 3; ++stage) {
        const std::string room = "room-" + std::to_string(stage);
        ASSERT_TRUE(Run([&](auto cb) { ServerAPI::EnterBattle(room, {}, 8000001, stage, cb); }));
        ASSERT_TRUE(Run([&](auto cb) { ServerAPI::ExitBattle(room, stars[stage - 1], "", cb); }));
    }
    auto after = RunAndJudge<APIData::AreaListAndProgressResponse>(
        [](auto cb) { ServerAPI::GetAreaListAndProgress(cb); });
    // The second area opens only because all three stages were cleared, including the one without
    // a star.
    EXPECT_EQ(*after.record->openArea, (std::vector<int>{8000001, 8000002}));
    // Areas and stages are keyed by text, not by number. at() throws if the area is missing, which
    // fails the test.
    const auto& forest = after.record->progress->at("8000001");
    EXPECT_EQ(forest.at("1"), (std::vector<int>{1, 6}));
    // Cleared without a star is still a key.
    EXPECT_TRUE(forest.at("2").empty());
    // A stage that was not cleared has no key, and that is how it differs from stage 2 with its
    // empty list.
    EXPECT_FALSE(forest.contains("4"));
}

TEST_F(RewardOperationsTest, ADrawPaysPerDrawAndGrantsWhatItListsInDrawOrder) {
    auto list = RunAndJudge<APIData::GetLotteryListResponse>([](auto cb) { ServerAPI::GetLotteryList(cb); });
    ASSERT_EQ(list.verdict, Verdict::Success);
    ASSERT_EQ(list.record->list->size(), 1u);
    const Records::LotteryData lottery = list.record->list->at(0);
    EXPECT_EQ(*lottery.consume->type, "gem");

    // isCombo is set, but the amount is 1 and not the lottery's comboAmount. The refusal must cost
    // nothing, since the balance check below allows only for the ten draws that follow.
    EXPECT_EQ(RunAndJudge<APIData::LotteryResponse>([&](auto cb) {
                  ServerAPI::Lottery(lottery.id, true, 1, cb);
              }).verdict,
              Verdict::Refused)
        << "a tenfold draw is ten draws";
    auto drawn = RunAndJudge<APIData::LotteryResponse>(
        [&](auto cb) { ServerAPI::Lottery(lottery.id, true, lottery.comboAmount, cb); });
    ASSERT_EQ(drawn.verdict, Verdict::Success);
    ASSERT_EQ(drawn.record->rewardList->size(), 10u);
    // The prizes may fall into any of three tables, so all three are loaded along with the
    // balance.
    ASSERT_TRUE(Refresh({"Currency", "Weapon", "Armor", "Card"}));
    // 100 gems and 50 free ones, ten draws of ten.
    EXPECT_EQ(data().currency->freeGem + data().currency->gem, 150 - 10 * lottery.consume->amount);
    // Each prize must be found by its uuid in one of the player's lists, which shows that the
    // reply names the very pieces that were granted and not merely their kind.
    for (const Records::Stuff& prize : *drawn.record->rewardList) {
        auto owns = [&](const auto& list) {
            return std::any_of(list.begin(), list.end(), [&](const auto& p) { return p.uuid == prize.uuid; });
        };
        EXPECT_TRUE(owns(*data().weapon) || owns(*data().armor) || owns(*data().card)) << prize.uuid;
    }
    // Ten draws cost 100 gems and 50 remain, so the second tenfold draw is refused.
    auto broke = RunAndJudge<APIData::LotteryResponse>(
        [&](auto cb) { ServerAPI::Lottery(lottery.id, true, lottery.comboAmount, cb); });
    EXPECT_EQ(broke.verdict, Verdict::Refused) << "50 gems left";
    // No lottery has id 99, so this is refused although one draw would be affordable.
    EXPECT_EQ(
        RunAndJudge<APIData::LotteryResponse>([](auto cb) { ServerAPI::Lottery(99, false, 1, cb); }).verdict,
        Verdict::Refused);
}

TEST_F(RewardOperationsTest, BuyingSpendsThePriceGrantsTheGoodsAndCountsDownTheLimit) {
    // The offer is added directly to the first shop, at the end of its list. That is why back()
    // finds it in the replies below.
    bed.In<RewardWorld>([](RewardWorld& rewards) {
        Records::ShopData::GoodsData goods;
        goods.goodsID = 50;
        goods.price = Records::ConsumeData{"gold", 0, 1000};
        goods.goods = Records::ConsumeData{"card", 3000002, 1};
        goods.limit = 2;
        rewards.shops.at(0).goodsList->push_back(goods);
    });
    auto shops = RunAndJudge<APIData::GetShopListResponse>([](auto cb) { ServerAPI::GetShopList(cb); });
    ASSERT_EQ(shops.verdict, Verdict::Success);
    const auto& goods = *shops.record->shopList->at(0).goodsList;
    // A limit of -1 marks goods that can be bought without limit, while the added offer shows its
    // own 2.
    EXPECT_EQ(goods.front().limit, -1);
    EXPECT_EQ(goods.back().limit, 2);

    // Three would cost 3000 of the 5000 gold, so the price is no obstacle and only the limit of 2
    // can be the reason.
    auto three = RunAndJudge<APIData::BuyGoodsResponse>([](auto cb) { ServerAPI::BuyGoods(50, 3, cb); });
    EXPECT_EQ(three.verdict, Verdict::Refused) << "over the limit";
    auto two = RunAndJudge<APIData::BuyGoodsResponse>([](auto cb) { ServerAPI::BuyGoods(50, 2, cb); });
    ASSERT_EQ(two.verdict, Verdict::Success);
    // Buying both leaves a limit of 0, and the sold-out goods stay in the list.
    EXPECT_EQ(two.record->shopList->at(0).goodsList->back().limit, 0);
    ASSERT_TRUE(Refresh(*two.record->updateList));
    // 5000 minus 2 times 1000. The cards arrive as two separate entries, which brings the list to
    // 3.
    EXPECT_EQ(data().currency->gold, 3000);
    EXPECT_EQ(data().card->size(), 3u);

    // Item 1 of the table for 100 gold each, without a limit.
    auto items = RunAndJudge<APIData::BuyGoodsResponse>([](auto cb) { ServerAPI::BuyGoods(1, 30, cb); });
    ASSERT_EQ(items.verdict, Verdict::Success);
    ASSERT_TRUE(Refresh(*items.record->updateList));
    EXPECT_EQ(CachedItem(10000001), 40);
    EXPECT_EQ(RunAndJudge<APIData::BuyGoodsResponse>([](auto cb) { ServerAPI::BuyGoods(1, 1, cb); }).verdict,
              Verdict::Refused)
        << "no gold left";
    // A quantity of 0 would cost nothing, so the empty purse cannot be what refuses it. The
    // quantity itself is rejected.
    EXPECT_EQ(RunAndJudge<APIData::BuyGoodsResponse>([](auto cb) { ServerAPI::BuyGoods(1, 0, cb); }).verdict,
              Verdict::Refused);
}

TEST_F(RewardOperationsTest, DrawsFollowTheSeedAndACostIsPaidAsListedOrNotAtAll) {
    // Builds a lottery from an id, an optional cost and a pool. A null cost leaves consume unset,
    // which makes the draw free; otherwise the cost is copied, so the caller's object need not
    // outlive the call.
    auto lottery = [](int id, const Records::ConsumeData* cost, std::vector<RewardWorld::Prize> pool) {
        RewardWorld::Lottery made;
        made.data.id = id;
        if (cost) made.data.consume = *cost;
        made.data.comboAmount = 10;
        made.pool = std::move(pool);
        return made;
    };
    bed.In<RewardWorld>([&](RewardWorld& rewards) {
        const Records::ConsumeData twoTickets{"item", 10000001, 2};
        // The assignment replaces the whole list, so only lotteries 7 and 8 exist in this test.
        // Lottery 7 has three prizes of equal weight, and lottery 8 has a single one, which makes
        // its result certain.
        rewards.lotteries = {lottery(7, nullptr,
                                     {{"item", 10000003, 1, 1}, {"item", 10000004, 1, 1}, {"item", 10000005, 1, 1}}),
                             lottery(8, &twoTickets, {{"gold", 0, 50, 1}})};
        rewards.random.seed(RewardWorld::kLotterySeed);
    });
    // Returns the prize ids in the order drawn. A refusal gives an empty list, which the size
    // check on the first draw catches.
    auto draw = [&] {
        auto drawn = RunAndJudge<APIData::LotteryResponse>([](auto cb) { ServerAPI::Lottery(7, true, 10, cb); });
        std::vector<int> ids;
        if (drawn.verdict == Verdict::Success)
            for (const auto& prize : *drawn.record->rewardList) ids.push_back(prize.id);
        return ids;
    };
    const std::vector<int> first = draw();
    ASSERT_EQ(first.size(), 10u) << "a lottery without a cost is free";
    // If all ten ids equalled the first, the count would be 10.
    EXPECT_NE(std::count(first.begin(), first.end(), first[0]), 10) << "drawn by weight, not always the first";
    // The first ten draws have moved the generator on. Seeding it again is what makes the second
    // run repeat the same ids in the same order.
    bed.In<RewardWorld>([](RewardWorld& rewards) { rewards.random.seed(RewardWorld::kLotterySeed); });
    EXPECT_EQ(draw(), first);

    // No Refresh is needed before this reading: the free draws gave only items 10000003 to
    // 10000005, so neither this item nor the gold has changed.
    const int items = CachedItem(10000001);
    const int gold = data().currency->gold;
    auto paid = RunAndJudge<APIData::LotteryResponse>([](auto cb) { ServerAPI::Lottery(8, false, 1, cb); });
    ASSERT_EQ(paid.verdict, Verdict::Success);
    ASSERT_TRUE(Refresh(*paid.record->updateList));
    // One draw takes two of the item as its cost and pays the pool's only prize, 50 gold.
    EXPECT_EQ(CachedItem(10000001), items - 2);
    EXPECT_EQ(data().currency->gold, gold + 50);
}

}  // namespace
