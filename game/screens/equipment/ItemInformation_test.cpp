/*
 * Drives the item window by taps against a test server and checks the texts, the callback counts,
 * the amounts on both sides and the busy overlay. The fixture signs a player in, sets the stock on
 * the server, enters the room and then places the window, so each test starts from the same state.
 * Reads of the client's singletons go through bench.On for client 0. The tests cover the normal
 * use down to the last piece, each kind of failed reply, and successes whose refresh is absent or
 * fails.
 */
#include "game/screens/equipment/ItemInformation.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "game/services/ui/MsgBoxPanel.h"
#include "game/testing/ScreenBench.h"
#include "platform/core/Base64.h"
#include "tools/game_server/EquipmentFunctions.h"

namespace {

using Forced = GameServer::ForcedReply;

// A player with two star shards (usable: action points) and five enhancement stones (not usable), and
// the item window placed in the room as its openers make it.
class ItemDetailTest : public ::testing::Test {
protected:
    ItemDetailTest() {
        uid = bench.SignIn(0, "Tester");
        // Clearing first makes the amounts below the player's whole stock. The 20 set for the
        // account is the action point count that the first test later expects to have grown.
        EXPECT_TRUE(bench.stand.ClearStuff(uid));
        EXPECT_TRUE(bench.stand.SetItem(uid, kShard, 2));
        EXPECT_TRUE(bench.stand.SetItem(uid, kStone, 5));
        EXPECT_TRUE(bench.stand.SetAccount(uid, 20, 0));
        EXPECT_TRUE(bench.EnterRoom(0));
        window = bench.Place<ItemInformation>(0, "ItemInformation");
        EXPECT_NE(window, nullptr);
    }

    static constexpr int kShard = 10000003;
    static constexpr int kStone = 10000001;

    void Open(int id) {
        bench.On(0, [&] {
            // Both counters run on through a whole test and are not reset by a new Open, so the
            // expected values are totals.
            window->Open(id, [this] { ++used; }, [this](ItemInformation*) { ++closed; });
        });
        bench.Seconds(0.3);
    }
    std::string Text(const std::string& below) {
        const platform::UIScreenDump screen = bench.Screen(0);
        const platform::UIDumpEntry* entry = screen.Find(bench.PathOf(window->Object()) + "/Main/" + below);
        // A control that is not on screen has no entry in the dump, as with the use button of a
        // stone, and reads as "(hidden)".
        return entry ? entry->text : "(hidden)";
    }
    bool Shown() {
        return bench.On(0, [&] { return window->Object().ActiveSelf(); });
    }
    MsgBoxPanel* Box() {
        return bench.On(0, [] { return LobbyMode::instance()->msgBoxPanel.Get(); });
    }
    void TapBox(const platform::Handle<platform::SceneObject>& button) {
        // A failed ASSERT leaves only this helper; the calling test goes on with its next line.
        ASSERT_NE(bench.Tap(0, bench.On(0, [&] { return bench.PathOf(*button); })), nullptr);
        bench.Seconds(0.3);
    }
    // Asks, answers Yes and waits until the busy overlay is back at 0.
    void Use() {
        ASSERT_NE(bench.Tap(0, bench.PathOf(window->Object()) + "/Main/UseButton"), nullptr);
        bench.Seconds(0.3);
        // The question names the star shard, so this helper fits a window opened on that item
        // only.
        ASSERT_EQ(bench.BoxText(0), "使用道具|確定要使用星之碎片嗎？");
        TapBox(Box()->YesButton);
        // The reply and the refresh arrive later, so the test waits for the overlay count and not
        // for a fixed time.
        ASSERT_TRUE(bench.StepUntil([&] { return bench.BusyCount(0) == 0; }));
        bench.Seconds(0.3);
    }
    int HeldOnServer(int id) {
        const APIData::UserDataResponse player = bench.stand.Player(uid).value();
        // An item missing from the player's list counts as 0.
        for (const auto& item : *player.item)
            if (item.id == id) return item.amount;
        return 0;
    }

    ScreenBench bench;
    std::string uid;
    ItemInformation* window = nullptr;
    int used = 0;
    int closed = 0;
};

TEST_F(ItemDetailTest, UsingTheItemSpendsOnePieceAndTheLastOneClosesTheWindow) {
    // Not usable: no use button.
    Open(kStone);
    EXPECT_EQ(Text("Cell/Name"), "強化石");
    EXPECT_EQ(Text("Desc"), "強化裝備用的石頭");
    EXPECT_EQ(Text("UseButton/Label"), "(hidden)");

    Open(kShard);
    EXPECT_EQ(Text("Cell/Name"), "星之碎片");
    EXPECT_EQ(Text("Desc"), "恢復10點行動力");
    EXPECT_EQ(Text("UseButton/Label"), "使用");
    // No leaves everything as it was.
    ASSERT_NE(bench.Tap(0, bench.PathOf(window->Object()) + "/Main/UseButton"), nullptr);
    bench.Seconds(0.3);
    TapBox(Box()->NoButton);
    // Declining must send nothing, so the log is either empty or ends with some other call. It is
    // cleared before the next use, so the search below can only find that use's request.
    EXPECT_TRUE(bench.server.Calls().empty() || bench.server.Calls().back().function != "UseItem");

    bench.server.ClearCalls();
    Use();
    auto calls = bench.server.Calls();
    auto sent = std::find_if(calls.begin(), calls.end(), [](const auto& c) { return c.function == "UseItem"; });
    ASSERT_NE(sent, calls.end());
    const platform::Json param = sent->Param();
    EXPECT_EQ(param["type"], "use");
    EXPECT_EQ(param["itemID"], kShard);
    EXPECT_EQ(param["count"], 1);
    EXPECT_EQ(used, 1);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(HeldOnServer(kShard), 1);
    bench.On(0, [] {
        // The window never lowers the amount itself, so a client amount of 1 shows that the
        // refresh brought the server's value over.
        EXPECT_EQ(ClientData::instance().ItemAmount(kShard), 1);
        EXPECT_EQ(ClientData::instance().userdata->actionPoint, 20 + kActionPointsPerUse);
    });

    // The second use takes the last shard: the refresh leaves 0, the use callback brings used to
    // 2, and the window then closes itself, which brings closed to 1.
    Use();
    EXPECT_EQ(used, 2);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(bench.On(0, [] { return ClientData::instance().ItemAmount(kShard); }), 0);
    EXPECT_EQ(bench.BoxText(0), "(closed)");
}

TEST_F(ItemDetailTest, EveryFailureShowsItsOwnBoxWhoseButtonClosesTheWindow) {
    // Wraps a record in Base64 as the reply's output, so the request itself succeeds and the fault
    // lies in the record.
    auto output = [](const std::string& record) {
        return Forced::Content(R"({"output":")" + platform::Base64Encode(record) + R"("})");
    };
    struct Failure {
        const char* what;
        std::function<void()> arrange;
        std::string box;
    };
    // The cases follow the order of the checks in UseItemCallback. The "refused" case forces no
    // reply: with the stock set to 0, the server itself turns the request down.
    const Failure failures[] = {
        {"no reply", [&] { bench.server.Force("UseItem", Forced::HttpStatus(500)); }, "系統|連線中斷\n請重新登入"},
        {"empty", [&] { bench.server.Force("UseItem", Forced::Content(R"({"output":""})")); }, "系統|回應內容為空"},
        {"unreadable", [&] { bench.server.Force("UseItem", output("null")); }, "系統|道具使用失敗"},
        {"refused", [&] { ASSERT_TRUE(bench.stand.SetItem(uid, kShard, 0)); }, "系統|道具使用失敗\nnot enough items"},
        {"refused without a text", [&] { bench.server.Force("UseItem", output(R"({"errorCode":-7,"result":""})")); },
         "系統|道具使用失敗\n"},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.what);
        Open(kShard);
        f.arrange();
        Use();
        EXPECT_EQ(bench.BoxText(0), f.box);
        EXPECT_EQ(used, 0);
        TapBox(Box()->CancelButton);
        EXPECT_FALSE(Shown());
        EXPECT_EQ(bench.BusyCount(0), 0);
        // Gives back the two shards, since the "refused" case took them away and the next case
        // must not fail for that reason.
        ASSERT_TRUE(bench.stand.SetItem(uid, kShard, 2));
    }
    // One close for each of the five cases, all made by the button of the failure box.
    EXPECT_EQ(closed, 5);
}

TEST_F(ItemDetailTest, ASuccessWithoutUpdatesOrWithAFailedRefreshStillEndsTheOverlay) {
    Open(kShard);
    // A success record without an updateList. The forced reply stands in for the server's work, so
    // the stock remains at two shards.
    bench.server.Force("UseItem", Forced::Content(R"({"output":")" +
                                                  platform::Base64Encode(R"({"errorCode":0,"result":""})") + R"("})"));
    bench.server.ClearCalls();
    Use();
    EXPECT_EQ(used, 1);
    EXPECT_TRUE(Shown());
    for (const auto& call : bench.server.Calls())
        EXPECT_NE(call.function, "GetUserData");

    // The refresh fails: its own box, and the overlay still closes.
    bench.server.Force("GetUserData", Forced::HttpStatus(500));
    // This use reaches the server, which goes from 2 shards to 1. The failed refresh skips
    // RefreshDone, so used stays at 1 and the window stays open.
    Use();
    EXPECT_EQ(used, 1);
    EXPECT_EQ(bench.BusyCount(0), 0);
    EXPECT_TRUE(Shown());
    EXPECT_EQ(HeldOnServer(kShard), 1);
}

}  // namespace
