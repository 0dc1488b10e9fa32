#include "game/screens/gift/GiftPanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/server/ServerAPI.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/testing/ScreenBench.h"
#include "game/testing/ServerClock.h"

namespace {

using Lines = std::vector<std::string>;
using Reply = GameServer::Reply;
using platform::DateTime;

// Every deadline is given as an offset from this moment, so the remaining times can be worked out
// by hand.
const DateTime kStart = DateTime::FromParts(2026, 3, 1, 12, 0, 0);

// Builds a gift with a fixed sender and message, so the cards differ only by what a test passes.
// Leaving endTime empty makes a gift without a deadline, which its card shows as 無期限.
GiftDataObject Gift(const std::string& uuid, const std::string& type, int id, int amount, std::string endTime = "") {
    GiftDataObject gift;
    gift.uuid = uuid;
    gift.from = "營運";
    gift.message = "謝禮";
    gift.type = type;
    gift.id = id;
    gift.amount = amount;
    gift.endTime = std::move(endTime);
    return gift;
}

// Puts a deadline in the text form that endTime carries.
std::string At(DateTime moment) {
    return moment.ToString();
}

// The gift window of the room against the stand-in, with the clocks stopped at kStart.
class GiftWindowTest : public ::testing::Test {
protected:
    // The room is entered before the server clock is set and the window placed. The checks are
    // EXPECT because the ASSERT macros return from the function, which a constructor does not
    // allow.
    GiftWindowTest() {
        seq = bench.SignIn(0, "Tester");
        bench.stand.SetClock(kStart.ToUnixSeconds(8) * 1000);
        EXPECT_TRUE(bench.EnterRoom(0));
        EXPECT_TRUE(SetServerClock(bench, 0, kStart));
        window = bench.Place<GiftPanel>(0, "GiftPanel");
        EXPECT_NE(window, nullptr);
    }

    void Give(const GiftDataObject& gift) { ASSERT_TRUE(bench.stand.GiveGift(seq, gift)); }
    // Waits for the request to be answered and the overlay to fade.
    void Settle(const std::string& function, int before) {
        // The busy count alone would not do: it is also 0 before the request has gone out.
        // Requiring one more call than before rules that moment out.
        ASSERT_TRUE(bench.StepUntil([&] { return Calls(function) > before && bench.BusyCount(0) == 0; }));
        bench.Seconds(0.5);
    }
    void OpenWindow() {
        const int before = Calls("GetGiftList");
        bench.On(0, [&] { window->Open(); });
        Settle("GetGiftList", before);
    }
    // Sorted so that the order inside the view does not matter. Each line starts with the gift's
    // uuid, which is why the test uuids begin with a, b, c and so on.
    Lines Cards() {
        Lines lines = bench.Cells(0, window->giftView.Get());
        std::sort(lines.begin(), lines.end());
        return lines;
    }
    // Cards lie directly under the grid and are named by uuid, so a tap can address one card.
    std::string CardPath(const std::string& uuid) {
        return bench.PathOf(window->giftView->Grid->Object()) + "/" + uuid;
    }
    // Gives the card's scene object, or null when the view holds no such uuid. Comparing two
    // results tells whether a card was kept or rebuilt.
    platform::SceneObject* Card(const std::string& uuid) {
        return bench.On(0, [&]() -> platform::SceneObject* {
            BaseScrollViewObject* card = window->giftView->GetObject(uuid);
            return card ? &card->Object() : nullptr;
        });
    }
    bool TipsShown() {
        return bench.On(0, [&] { return window->giftView->noGiftListTips->Object().ActiveInHierarchy(); });
    }
    // Title and message joined by a bar, or an empty text while the box is hidden, so comparing
    // with "" checks that no box is showing.
    std::string BoxText() {
        return bench.On(0, [] {
            MsgBoxPanel* box = LobbyMode::instance()->msgBoxPanel.Get();
            return box->Object().ActiveInHierarchy() ? box->Title->Text() + "|" + box->Message->Text() : "";
        });
    }
    // Presses the box's only button.
    void PressBoxButton() {
        // The path is read on the client first and the tap is made from outside, as a player's
        // would be.
        const std::string path = bench.On(0, [&] {
            return bench.PathOf(*LobbyMode::instance()->msgBoxPanel->CancelButton.Get());
        });
        // The busy overlay fades after the box shows and takes taps until it has gone.
        bench.Seconds(0.5);
        ASSERT_NE(bench.Tap(0, path), nullptr);
        bench.Seconds(0.3);
    }
    int Calls(const std::string& function) { return bench.server.CallCount(function); }
    int Gold() { return bench.On(0, [] { return ClientData::instance().currency->gold; }); }

    ScreenBench bench;
    std::string seq;
    GiftPanel* window = nullptr;
};

TEST_F(GiftWindowTest, DeadlinesShowInTheirLargestUnitAndClaimsMergeTheBoxByUuid) {
    // The values round down to one unit: 3 days 2 hours reads 3 days, 5:59:30 reads 5 hours and
    // 45:30 reads 45 minutes. The last gift ends exactly at the current time and already counts as
    // expired.
    Give(Gift("a-gold", "gold", 0, 300));
    Give(Gift("b-blade", "weapon", 1000002, 1, At(kStart.AddDays(3).AddHours(2).AddSeconds(30))));
    Give(Gift("c-stone", "item", 10000001, 5, At(kStart.AddHours(5).AddMinutes(59).AddSeconds(30))));
    Give(Gift("d-stone", "item", 10000001, 2, At(kStart.AddMinutes(45).AddSeconds(30))));
    Give(Gift("e-stone", "item", 10000001, 1, At(kStart.AddSeconds(40))));
    Give(Gift("f-stone", "item", 10000001, 1, At(kStart)));
    OpenWindow();
    EXPECT_EQ(Cards(), (Lines{"a-gold: 營運 謝禮 金幣x300 無期限 領取", "b-blade: 營運 謝禮 鐵雙刃x1 剩3天 領取",
                              "c-stone: 營運 謝禮 強化石x5 剩5小時 領取", "d-stone: 營運 謝禮 強化石x2 剩45分 領取",
                              // Under a minute left: the label keeps the template's (empty) text.
                              "e-stone: 營運 謝禮 強化石x1 領取", "f-stone: 營運 謝禮 強化石x1 已過期 領取"}));
    EXPECT_FALSE(TipsShown());

    // A day later the stones with deadlines are gone from the box and a new gift came; claiming the blade
    // takes only its card away, adds the new one and leaves the gold card as it was.
    ASSERT_TRUE(SetServerClock(bench, 0, kStart.AddDays(1)));
    Give(Gift("g-gem", "gem", 0, 20, At(kStart.AddDays(1).AddHours(3).AddSeconds(30))));
    // Kept to prove below that the merge left this very object in place, not just an equal text.
    platform::SceneObject* goldCard = Card("a-gold");
    const int claims = Calls("ReceiveGifts");
    ASSERT_NE(bench.Tap(0, CardPath("b-blade") + "/Receive"), nullptr);
    Settle("ReceiveGifts", claims);
    // The gem's deadline lies 3 hours and 30 seconds after the moved clock, hence 3 hours.
    EXPECT_EQ(Cards(), (Lines{"a-gold: 營運 謝禮 金幣x300 無期限 領取", "g-gem: 營運 謝禮 鑽石x20 剩3小時 領取"}));
    EXPECT_EQ(Card("a-gold"), goldCard);
    // The claim refreshed what it changed.
    bench.On(0, [] {
        const auto& weapons = *ClientData::instance().weapon;
        EXPECT_TRUE(std::any_of(weapons.begin(), weapons.end(), [](const auto& w) { return w.id == 1000002; }));
    });

    // Reopening keeps surviving cards as they were, time texts included.
    ASSERT_TRUE(SetServerClock(bench, 0, kStart.AddDays(1).AddHours(1)));
    bench.On(0, [&] { window->Close(); });
    OpenWindow();
    EXPECT_EQ(Cards(), (Lines{"a-gold: 營運 謝禮 金幣x300 無期限 領取", "g-gem: 營運 謝禮 鑽石x20 剩3小時 領取"}));

    // Receive-all claims what the view holds, without a question.
    const int gold = Gold();
    const int all = Calls("ReceiveGifts");
    ASSERT_NE(bench.Tap(0, bench.PathOf(window->Object()) + "/Main/ReceiveAll"), nullptr);
    Settle("ReceiveGifts", all);
    EXPECT_EQ(Cards(), Lines{});
    EXPECT_TRUE(TipsShown());
    EXPECT_EQ(Gold(), gold + 300);
    EXPECT_EQ(BoxText(), "");
    EXPECT_EQ(bench.BusyCount(0), 0);

    // With the box empty, receive-all still asks, with no uuids; the stand-in refuses that.
    const int empty = Calls("ReceiveGifts");
    ASSERT_NE(bench.Tap(0, bench.PathOf(window->Object()) + "/Main/ReceiveAll"), nullptr);
    Settle("ReceiveGifts", empty);
    // The loop overwrites this on each match and so ends with the latest claim, the one made on
    // the empty box.
    platform::Json sent;
    for (const auto& call : bench.server.Calls())
        if (call.function == "ReceiveGifts") sent = call.Param();
    EXPECT_EQ(sent.at("uuid"), platform::Json::array());
    EXPECT_EQ(BoxText(), "系統|領取禮物失敗uuid names no gifts");
    PressBoxButton();
    // Unlike a failed list, a failed claim leaves the window open after its box is dismissed.
    EXPECT_TRUE(window->IsOpen());
}

TEST_F(GiftWindowTest, ListFailuresCloseTheWindowAndClaimFailuresKeepTheCards) {
    // One failure to stage: arrange changes the server's answers, and box is the text expected
    // afterwards, empty when no box may show.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string box;
    };
    const Case loads[] = {
        {"transport", [&] { bench.server.Force("GetGiftList", GameServer::ForcedReply::HttpStatus(500)); },
         "系統|連線中斷\n請重新登入"},
        {"empty", [&] { bench.server.Register("GetGiftList", [](const GameServer::Call&) { return Reply::Empty(); }); },
         "系統|回應內容為空"},
        {"refused without a text",
         [&] {
             bench.server.Register("GetGiftList", [](const GameServer::Call&) {
                 return Reply::Text(R"({"errorCode":-2,"result":""})");
             });
         },
         "系統|禮物讀取失敗"},
        {"refused with a text",
         [&] {
             bench.server.Register("GetGiftList", [](const GameServer::Call&) {
                 return Reply::Text(R"({"errorCode":-2,"result":"busy"})");
             });
         },
         "系統|禮物讀取失敗\nbusy"},
    };
    for (const Case& c : loads) {
        SCOPED_TRACE(c.name);
        c.arrange();
        bench.On(0, [&] { window->Open(); });
        // Waits for the box, since a failed load has no cards to wait for.
        ASSERT_TRUE(bench.StepUntil([&] { return !BoxText().empty(); }));
        EXPECT_EQ(BoxText(), c.box);
        // The window is still open behind the box, so it is the button press that closes it.
        EXPECT_TRUE(window->IsOpen());
        PressBoxButton();
        EXPECT_FALSE(window->IsOpen()) << "the box's button closes the window";
        bench.Seconds(0.5);
        EXPECT_EQ(bench.BusyCount(0), 0);
    }

    // Puts the regular handlers back; the last load case left GetGiftList refusing with "busy",
    // and the window could not fill.
    RegisterGameFunctions(bench.server, ScreenBench::Fixtures() / "masterdata");
    Give(Gift("a-gold", "gold", 0, 300));
    Give(Gift("b-gem", "gem", 0, 5));
    OpenWindow();
    const Lines shown = Cards();
    // Stops here if the list did not load, as comparing two empty lists later would prove nothing.
    ASSERT_EQ(shown.size(), 2u);

    const Case claims[] = {
        {"refused",
         [&] {
             bench.server.Register("ReceiveGifts", [](const GameServer::Call&) {
                 return Reply::Text(R"({"errorCode":-30,"result":"gone"})");
             });
         },
         "系統|領取禮物失敗gone"},
        {"empty", [&] { bench.server.Register("ReceiveGifts", [](const GameServer::Call&) { return Reply::Empty(); }); },
         "系統|回應內容為空"},
        {"refresh fails",
         [&] {
             // Undoes the two ReceiveGifts overrides above, so here the claim gets its regular
             // answer and only the refresh after it is refused.
             RegisterGameFunctions(bench.server, ScreenBench::Fixtures() / "masterdata");
             bench.server.Register("GetUserData", [](const GameServer::Call&) {
                 return Reply::Text(R"({"errorCode":-9,"result":"x"})");
             });
         },
         ""},
    };
    for (const Case& c : claims) {
        SCOPED_TRACE(c.name);
        c.arrange();
        const int before = Calls("ReceiveGifts");
        ASSERT_NE(bench.Tap(0, CardPath("a-gold") + "/Receive"), nullptr);
        ASSERT_TRUE(bench.StepUntil([&] { return Calls("ReceiveGifts") > before && bench.BusyCount(0) == 0; }));
        bench.Seconds(0.5);
        if (!c.box.empty()) EXPECT_EQ(BoxText(), c.box);
        else EXPECT_EQ(BoxText(), "") << "a refused refresh replaces only a box already open";
        // Even when the claim itself went through, the cards stay until the refresh has succeeded.
        EXPECT_EQ(Cards(), shown) << "nothing merged";
        EXPECT_TRUE(window->IsOpen());
        EXPECT_EQ(bench.BusyCount(0), 0);
        // Clears the box for the next case; one left open would break the last case, which expects
        // none.
        bench.On(0, [] { LobbyMode::instance()->msgBoxPanel->Close(); });
    }
}

}  // namespace
