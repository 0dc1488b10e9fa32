/*
 * Drives the weapon list's dismantle mode by taps on a test bench, then compares the cells, the
 * boxes and the overlay on screen with what the test server holds. The fixture gives one player
 * four known weapons, enters the room and opens the list on its overview; from there each case
 * enters the mode, chooses pieces and checks what follows. The helpers share list and the weapons'
 * uuids: paths are built from list at each call, so pointing it at another list redirects the taps
 * and readings.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "game/data/player/ClientData.h"
#include "game/screens/equipment/UIItem.h"
#include "game/screens/equipment/WeaponOverview.h"
#include "game/screens/equipment/UISelector.h"
#include "game/services/Caption.h"
#include "game/testing/ScreenBench.h"
#include "platform/ui/PushButton.h"

namespace {

using Page = UISelector::PageType;
using Lines = std::vector<std::string>;
using Forced = GameServer::ForcedReply;

// A weapon list from the template "StuffList" in the room. Owned: blade (rarity 1, worn), twins (rarity
// 1, locked), lance (rarity 2, type 3), rifle (rarity 3, type 5); "RareWarningLevel" is 3.
class DismantleTest : public ::testing::Test {
protected:
    // EXPECT is used because ASSERT returns from its function, which does not compile in a
    // constructor. The blade is given before the loadout, which names it by uuid.
    DismantleTest() {
        seq = bench.SignIn(0, "Tester");
        auto& s = bench.stand;
        // Starting stuff would show up in the lists, which the tests compare whole.
        EXPECT_TRUE(s.ClearStuff(seq));
        blade = s.GiveWeapon(seq, {1000001, 0, 0}).value();
        // The fourth value locks the piece, and the third is the enhancement: the rifle's 1 shows
        // as "+1" and adds one stone to its yield.
        twins = s.GiveWeapon(seq, {1000002, 0, 0, true}).value();
        lance = s.GiveWeapon(seq, {1000003, 0, 0}).value();
        rifle = s.GiveWeapon(seq, {1000005, 0, 1}).value();
        EXPECT_TRUE(s.SetLoadouts(seq, {{"main", {}, {}, blade, {}}}, 0));
        EXPECT_TRUE(bench.EnterRoom(0));
        list = bench.Place<UISelector>(0, "StuffList");
        EXPECT_NE(list, nullptr);
        bench.On(0, [&] { list->Open(Page::WeaponOverview, 0, 0, nullptr); });
        bench.Seconds(0.5);
    }

    std::string Path(const std::string& below) { return bench.PathOf(list->Object()) + "/" + below; }
    // ASSERT_NE leaves the function with a plain return, so Tap has to be void. The wait lets the
    // tap take effect before the caller reads the screen.
    void Tap(const std::string& below) {
        ASSERT_NE(bench.Tap(0, Path(below)), nullptr) << below;
        bench.Seconds(0.3);
    }
    void Choose(const std::string& uuid) { Tap("Scroll/Grid/" + uuid); }
    Lines Cells() { return bench.Cells(0, list); }
    // "(hidden)" tells a button absent from the screen from one that is shown but disabled.
    std::string Confirm() {
        const platform::UIScreenDump screen = bench.Screen(0);
        const platform::UIDumpEntry* entry = screen.Find(Path("TearButtons/Confirm"));
        return entry ? entry->state : "(hidden)";
    }
    Page Shown() {
        return bench.On(0, [&] { return list->SelectType(); });
    }
    std::vector<std::string> Chosen() {
        return bench.On(0, [&] { return list->tearUIDs; });
    }
    std::vector<int> ChosenIDs() {
        return bench.On(0, [&] { return list->tearIDs; });
    }
    // The overlay stays up while it fades out, and takes the taps meanwhile.
    bool BusyShown() {
        return bench.On(0, [] { return LobbyMode::instance()->loadingPanel->Object().ActiveInHierarchy(); });
    }
    MsgBoxPanel* Box(bool fixed) {
        return bench.On(0, [&] {
            LobbyMode* lobby = LobbyMode::instance();
            return fixed ? lobby->fixedMsgBoxPanel.Get() : lobby->msgBoxPanel.Get();
        });
    }
    // Title and message are joined by "|", so one comparison covers both.
    std::string BoxText(bool fixed = false) {
        MsgBoxPanel* box = Box(fixed);
        return bench.On(0, [&] {
            return box->Object().ActiveSelf() ? box->Title->Text() + "|" + box->Message->Text() : "(closed)";
        });
    }
    // The button is a pointer to member, so it picks Yes, No or Cancel out of whichever of the two
    // boxes is asked for.
    void TapBox(bool fixed, platform::Handle<platform::SceneObject> MsgBoxPanel::*button) {
        ASSERT_NE(bench.Tap(0, bench.PathOf(*(Box(fixed)->*button))), nullptr);
        bench.Seconds(0.3);
    }
    // Asks, answers Yes and waits until the overlay is down and a box is up.
    void DismantleWithYes() {
        Tap("TearButtons/Confirm");
        TapBox(false, &MsgBoxPanel::YesButton);
        // A box alone is not enough to wait for: a failure shows its box before the overlay is
        // closed, and the fading overlay would take the next tap.
        ASSERT_TRUE(bench.StepUntil([&] {
            return bench.BusyCount(0) == 0 && !BusyShown() && (BoxText() != "(closed)" || BoxText(true) != "(closed)");
        }));
    }
    std::vector<std::string> ServerWeapons() {
        std::vector<std::string> out;
        const APIData::UserDataResponse player = bench.stand.Player(seq).value();
        for (const auto& w : *player.weapon)
            out.push_back(w.uuid);
        return out;
    }
    int ServerItem(int id) {
        const APIData::UserDataResponse player = bench.stand.Player(seq).value();
        for (const auto& item : *player.item)
            if (item.id == id) return item.amount;
        return 0;
    }

    ScreenBench bench;
    UISelector* list = nullptr;
    std::string seq, blade, twins, lance, rifle;
};

// The lance and the rifle are free; the twins are locked and the blade is worn, so both are marked
// as unusable and taps on them leave the selection empty. Cells come newest first, the reverse of
// the order of giving.
TEST_F(DismantleTest, TheModeSwapsThePageAndChoosesOnlyPiecesThatAreFree) {
    EXPECT_EQ(Confirm(), "(hidden)");
    Tap("Tear");
    EXPECT_EQ(Shown(), Page::TearWeapon);
    EXPECT_EQ(Cells(), (Lines{rifle + ": 步銃 +1", lance + ": 鐵槍盾", twins + ": 鐵雙刃 鎖定 不可用",
                              blade + ": 鐵大劍 裝備中 不可用"}));
    EXPECT_EQ(Confirm(), "disabled");

    Choose(twins);
    Choose(blade);
    EXPECT_TRUE(Chosen().empty());
    EXPECT_EQ(Confirm(), "disabled");

    Choose(rifle);
    Choose(lance);
    EXPECT_EQ(Chosen(), (Lines{rifle, lance}));
    EXPECT_EQ(ChosenIDs(), (std::vector<int>{1000005, 1000003}));
    EXPECT_EQ(Confirm(), "enabled");
    EXPECT_EQ(Cells().front(), rifle + ": 步銃 +1 已選");
    // Choosing again unchooses.
    Choose(rifle);
    Choose(lance);
    EXPECT_TRUE(Chosen().empty());
    EXPECT_TRUE(ChosenIDs().empty());
    EXPECT_EQ(Confirm(), "disabled");

    Tap("TearButtons/Cancel");
    EXPECT_EQ(Shown(), Page::WeaponOverview);
    EXPECT_EQ(Confirm(), "(hidden)");
    // Place 2 is the twins, after rifle and lance; off the dismantle page the lock no longer makes
    // the cell unusable.
    EXPECT_EQ(Cells().at(2), twins + ": 鐵雙刃 鎖定");
}

// With the level at 3, the lance's rarity 2 gives the plain question and the rifle's 3 puts the
// warning in front of it.
TEST_F(DismantleTest, TheQuestionWarnsOfARarePieceOnlyWhenOneIsChosen) {
    Tap("Tear");
    struct Case {
        Lines chosen;
        std::string box;
    };
    const std::vector<Case> cases = {
        {{lance}, "分解|確定分解所選的裝備？"},
        // The warning names the setting's rarity.
        {{lance, rifle}, "分解|包含三星以上的裝備！確定分解所選的裝備？"},
    };
    for (const Case& c : cases) {
        for (const auto& uuid : c.chosen)
            Choose(uuid);
        Tap("TearButtons/Confirm");
        EXPECT_EQ(BoxText(), c.box);
        // No leaves the selection as it was, so the loop after it taps the same pieces again to
        // unchoose them for the next case.
        TapBox(false, &MsgBoxPanel::NoButton);
        for (const auto& uuid : c.chosen)
            Choose(uuid);
    }
    EXPECT_EQ(bench.server.CallCount("TearStuffsDown"), 0);
    EXPECT_EQ(bench.BusyCount(0), 0);
}

TEST_F(DismantleTest, ADismantleRemovesThePiecesListsTheMaterialsAndStaysOnThePage) {
    Tap("Tear");
    Choose(lance);
    Choose(rifle);
    DismantleWithYes();
    // Lance: 2; rifle: 3 + its enhancement, and a shard for its rarity.
    EXPECT_EQ(BoxText(true), "分解結果|獲得：\n星之碎片 x1\n武器強化石 x6");
    EXPECT_EQ(BoxText(), "(closed)");
    EXPECT_EQ(bench.BusyCount(0), 0);
    EXPECT_EQ(ServerWeapons(), (Lines{blade, twins}));
    // The whole stack is the yield, 2 for the lance and 3 + 1 for the rifle, as none was owned
    // before.
    EXPECT_EQ(ServerItem(10000004), 6);
    EXPECT_EQ(Shown(), Page::TearWeapon);
    EXPECT_EQ(Cells(), (Lines{twins + ": 鐵雙刃 鎖定 不可用", blade + ": 鐵大劍 裝備中 不可用"}));
    EXPECT_TRUE(Chosen().empty());
    EXPECT_EQ(Confirm(), "disabled");
    TapBox(true, &MsgBoxPanel::CancelButton);
    EXPECT_EQ(BoxText(true), "(closed)");
}

// The lance is chosen once, before the loop, and never tapped again: each case relies on the one
// before it having kept the mode and the selection.
TEST_F(DismantleTest, ARefusalOrAFailureKeepsTheModeAndTheChoice) {
    Tap("Tear");
    Choose(lance);
    struct Case {
        const char* what;
        std::function<void()> arrange;
        std::string box;
    };
    const std::vector<Case> cases = {
        // Worn behind the client's back: the server refuses.
        {"refused", [&] { ASSERT_TRUE(bench.stand.SetLoadouts(seq, {{"main", {}, {}, lance, {}}}, 0)); },
         "系統|分解失敗\nlocked or worn: " + lance},
        // "[1,2" and "".
        {"unreadable", [&] { bench.server.Force("TearStuffsDown", Forced::Content(R"({"output":"WzEsMg=="})")); },
         "系統|分解失敗"},
        {"empty", [&] { bench.server.Force("TearStuffsDown", Forced::Content(R"({"output":""})")); },
         "系統|伺服器沒有回應"},
        {"failed", [&] { bench.server.Force("TearStuffsDown", Forced::Error("boom")); },
         "系統|" + bench.On(0, [] { return Caption::Get("responseFailedOrDisconnect"); })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        DismantleWithYes();
        EXPECT_EQ(BoxText(), c.box);
        EXPECT_EQ(BoxText(true), "(closed)");
        EXPECT_EQ(bench.BusyCount(0), 0);
        EXPECT_EQ(Shown(), Page::TearWeapon);
        EXPECT_EQ(Chosen(), Lines{lance});
        EXPECT_EQ(Confirm(), "enabled");
        // The client's data was not refreshed, so the cell shows no worn mark although the server
        // has the lance in a loadout.
        EXPECT_EQ(Cells().at(1), lance + ": 鐵槍盾 已選");
        TapBox(false, &MsgBoxPanel::CancelButton);
    }
    EXPECT_EQ(ServerWeapons().size(), 4u);
}

TEST_F(DismantleTest, AListClosedBeforeTheEndStillClosesTheOverlayAndRefreshesTheData) {
    struct Case {
        const char* when;
        bool duringTheTip;
        std::string piece;
        std::string result;
    };
    const std::vector<Case> cases = {
        {"right after Yes", false, lance, "分解結果|獲得：\n武器強化石 x2"},
        {"while the tip is shown", true, rifle, "分解結果|獲得：\n星之碎片 x1\n武器強化石 x4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        // The case before closed the list. Showing its object again brings it back, possibly still
        // in the dismantle mode, where there is no Tear control to tap.
        bench.On(0, [&] { list->Object().SetActive(true); });
        bench.Seconds(0.3);
        if (Shown() != Page::TearWeapon) Tap("Tear");
        Choose(c.piece);
        Tap("TearButtons/Confirm");
        // Tapped straight rather than through TapBox, whose 0.3 seconds could let the reply arrive
        // before the list is closed.
        ASSERT_NE(bench.Tap(0, bench.PathOf(*Box(false)->YesButton)), nullptr);
        // The overlay is counted twice while the tip is up.
        if (c.duringTheTip) {
            // A count of 2 means that successUpate has added its own Open to that of Yes, so its
            // 1.5 seconds are running.
            ASSERT_TRUE(bench.StepUntil([&] { return bench.BusyCount(0) == 2; }));
        }
        bench.On(0, [&] { list->Close(); });
        ASSERT_TRUE(bench.StepUntil([&] { return bench.BusyCount(0) == 0 && !BusyShown(); }));
        EXPECT_EQ(BoxText(true), c.result);
        // Read from the client's own copy, which matches the server's if the refresh ran although
        // the list was closed.
        const std::vector<std::string> owned = bench.On(0, [] {
            std::vector<std::string> uuids;
            for (const auto& weapon : *ClientData::instance().weapon)
                uuids.push_back(weapon.uuid);
            return uuids;
        });
        EXPECT_EQ(owned, ServerWeapons());
        EXPECT_EQ(std::count(owned.begin(), owned.end(), c.piece), 0);
        TapBox(true, &MsgBoxPanel::CancelButton);
    }
}

TEST_F(DismantleTest, RebuildingThePageKeepsOnlyTheChosenPiecesItStillShows) {
    Tap("Tear");
    Choose(rifle);
    Choose(lance);
    // The lances' category: the rifle is no longer listed, so it is no longer chosen.
    bench.On(0, [&] { list->SelectCategory(3); });
    bench.Seconds(0.3);
    EXPECT_EQ(Cells(), Lines{lance + ": 鐵槍盾 已選"});
    EXPECT_EQ(Chosen(), Lines{lance});
    EXPECT_EQ(ChosenIDs(), std::vector<int>{1000003});
    EXPECT_EQ(Confirm(), "enabled");

    // Back to every category, another sort and without worn pieces: the lance stays marked.
    bench.On(0, [&] { list->SelectCategory(0); });
    bench.On(0, [&] { list->SelectSort(UISelector::SortType::Rare); });
    bench.On(0, [&] { list->ChangeShowEquipping(false); });
    bench.Seconds(0.3);
    // The rifle is listed again but not chosen: a dropped choice does not come back. The worn
    // blade is left out by the switch.
    EXPECT_EQ(Cells(), (Lines{rifle + ": 步銃 +1", lance + ": 鐵槍盾 已選", twins + ": 鐵雙刃 鎖定 不可用"}));
    EXPECT_EQ(Chosen(), Lines{lance});

    // What is sent is what is shown as chosen.
    DismantleWithYes();
    EXPECT_EQ(BoxText(true), "分解結果|獲得：\n武器強化石 x2");
    EXPECT_EQ(ServerWeapons(), (Lines{blade, twins, rifle}));

    // A category without the chosen piece leaves nothing chosen and the confirm button off.
    TapBox(true, &MsgBoxPanel::CancelButton);
    Choose(rifle);
    // The lance is gone by now, so category 3 is empty and the rifle falls out of the selection.
    bench.On(0, [&] { list->SelectCategory(3); });
    bench.Seconds(0.3);
    EXPECT_TRUE(Chosen().empty());
    EXPECT_EQ(Confirm(), "disabled");
}

TEST_F(DismantleTest, TheWeaponOverviewPageOffersTheModeThroughItsList) {
    auto* page = bench.Place<WeaponOverview>(0, "WeaponOverview");
    ASSERT_NE(page, nullptr);
    bench.On(0, [&] { page->Open(); });
    bench.Seconds(0.5);
    // The page's own list replaces the fixture's, so that the helpers' paths lead into the page.
    list = bench.On(0, [&] { return page->weaponSelector.Get(); });
    Tap("Tear");
    EXPECT_EQ(Shown(), Page::TearWeapon);
    Choose(lance);
    EXPECT_EQ(Confirm(), "enabled");
    DismantleWithYes();
    EXPECT_EQ(BoxText(true), "分解結果|獲得：\n武器強化石 x2");
    EXPECT_EQ(ServerWeapons(), (Lines{blade, twins, rifle}));
    TapBox(true, &MsgBoxPanel::CancelButton);
    Tap("TearButtons/Cancel");
    EXPECT_EQ(Shown(), Page::WeaponOverview);
}

}  // namespace
