/*
 * Runs the backpack on a bench with one signed-in player and compares what the screen shows, such
 * as tab labels, list lines and depths, with a small known stock. The tests act, wait for the
 * screen to settle and then read, touching lobby objects inside bench.On. Several of them change
 * the client's cache directly and close a detail window, to tell a redrawn cell from a rebuilt
 * list. The last test needs no bench and checks how card types map to pages.
 */
#include "game/screens/equipment/BackpackPanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/screens/equipment/CardInformation.h"
#include "game/screens/equipment/ItemInformation.h"
#include "game/screens/equipment/KindSelectors.h"
#include "game/screens/equipment/UIItem.h"
#include "game/screens/equipment/WeaponInformation.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/testing/ScreenBench.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/WidgetPanel.h"

namespace {

using Lines = std::vector<std::string>;
using Page = UISelector::PageType;

// The room's backpack, made by the router from the fixture template "BackpackPanel", with a blade, a
// staff, a hat, two cards and a stack of stones.
class BackpackTest : public ::testing::Test {
protected:
    BackpackTest() {
        seq = bench.SignIn(0, "Tester", 0);
        // Cleared first, so the lists hold exactly the pieces given below and can be compared line
        // by line.
        EXPECT_TRUE(bench.stand.ClearStuff(seq));
        blade = bench.stand.GiveWeapon(seq, {1000001, 0, 0}).value();
        staff = bench.stand.GiveWeapon(seq, {1000004, 0, 2}).value();
        hat = bench.stand.GiveArmor(seq, {2000101, 0, 0}).value();
        swordsman = bench.stand.GiveCard(seq, {3000001, 0, 0}).value();
        poet = bench.stand.GiveCard(seq, {3000002, 0, 0}).value();
        EXPECT_TRUE(bench.stand.SetItem(seq, 10000001, 3));
        EXPECT_TRUE(bench.stand.SetItem(seq, 10000003, 2));
        EXPECT_TRUE(bench.stand.SetAccount(seq, 20, 0));
        EXPECT_TRUE(bench.EnterRoom(0));
        backpack = bench.On(0, [] {
            LobbyMode::instance()->CreateBackpackPanel();
            return LobbyMode::instance()->backpackPanel.Get();
        });
        // EXPECT and not ASSERT, because a fatal assertion returns from its function and cannot be
        // used in a constructor.
        EXPECT_NE(backpack, nullptr);
    }

    // Longer than the 0.15 the backpack passes to its pop-up.
    void Wait() { bench.Seconds(0.5); }
    std::string Root() { return bench.PathOf(backpack->Object()); }
    Lines List() { return bench.Cells(0, backpack->selector.Get()); }
    // The shown tabs in grid order, each with "*" when its labels have the chosen colour.
    Lines Tabs() {
        return bench.On(0, [&] {
            Lines out;
            for (platform::SceneObject* tab : backpack->tabGrid->GetChildList()) {
                const auto* label = tab->GetComponentInChildren<platform::TextLabel>();
                // The first label found stands for the whole tab, as the backpack colours its
                // labels alike.
                out.push_back(label->Text() + (label->GetColor() == backpack->selectedColor ? "*" : ""));
            }
            return out;
        });
    }
    // Takes the object's name in the template, such as "Armor", not the caption shown on it.
    void TapTab(const std::string& name) {
        bench.Tap(0, Root() + "/Main/Tabs/" + name);
        Wait();
    }
    // Cells are named by what they hold: the uuid of a weapon, armour piece or card, the item id
    // of a stack.
    void TapCell(const std::string& uid) {
        bench.Tap(0, bench.PathOf(backpack->selector->Grid->Object()) + "/" + uid);
        Wait();
    }
    // The window's depth first, then that of the list's scroll panel.
    std::pair<int, int> Depths() {
        return bench.On(0, [&] {
            return std::pair{backpack->panel->Depth(), backpack->selector->scrollViewPanel->Depth()};
        });
    }

    ScreenBench bench;
    std::string seq, blade, staff, hat, swordsman, poet;
    BackpackPanel* backpack = nullptr;
    // The number of GetUserData calls already accounted for; a higher count means a new refresh.
    int refreshes = 0;
};

TEST_F(BackpackTest, TheInventoryOpensOnItsFirstTabAndSwitchesTabs) {
    // The panel is made hidden and stays so until the first Open.
    bench.On(0, [&] { EXPECT_FALSE(backpack->Object().ActiveSelf()); });
    int closed = 0;
    bench.On(0, [&] { backpack->Open([&](BackpackPanel*) { ++closed; }, BackpackPanel::kKeepDepth, ""); });
    Wait();
    // Back at 0 only if the opening closed the overlay it had raised.
    EXPECT_EQ(bench.BusyCount(0), 0);
    EXPECT_EQ(Tabs(), (Lines{"武器*", "防具", "卡片", "道具"}));
    // The staff was given with enhancement 2 and shows "+2"; the blade has 0 and shows no
    // addition.
    EXPECT_EQ(List(), (Lines{staff + ": 木杖 +2", blade + ": 鐵大劍"}));
    EXPECT_EQ(bench.Screen(0).Find(Root() + "/Main/CloseButton/Label")->text, "取消");
    // The window keeps its depth; the list's scroll panel goes one above it.
    EXPECT_EQ(Depths(), (std::pair{15, 16}));

    TapTab("Armor");
    EXPECT_EQ(Tabs(), (Lines{"武器", "防具*", "卡片", "道具"}));
    EXPECT_EQ(List(), (Lines{hat + ": 旅人帽"}));
    TapTab("Item");
    EXPECT_EQ(List().size(), 2u);

    // Goes through the real button, which also proves that it is bound to Close.
    bench.Tap(0, Root() + "/Main/CloseButton");
    EXPECT_EQ(closed, 1);
    bench.On(0, [&] { EXPECT_FALSE(backpack->Object().ActiveSelf()); });
}

TEST_F(BackpackTest, APickerShowsOnlyItsTabsWithItsSlotIndexAndCallback) {
    std::vector<std::string> picked;
    std::vector<BackpackPanel*> closedWith;
    bench.On(0, [&] {
        // Only weapons are named, so the other three tabs must disappear.
        BackpackPanel::OpenTypes tabs = {
            {ClientDataType::Weapon,
             BackpackPanel::SelectorContent(Page::EquipWeapon, [&](UIItem* cell) { picked.push_back(cell->UserContent); }, 0)}};
        backpack->Open(tabs, 3, [&](BackpackPanel* b) { closedWith.push_back(b); }, 40, "確認");
    });
    Wait();
    EXPECT_EQ(Tabs(), (Lines{"武器*"}));
    EXPECT_EQ(Depths(), (std::pair{40, 41}));
    EXPECT_EQ(bench.Screen(0).Find(Root() + "/Main/CloseButton/Label")->text, "確認");
    bench.On(0, [&] {
        EXPECT_EQ(backpack->selector->SelectType(), Page::EquipWeapon);
        auto* cell = dynamic_cast<UIItem*>(backpack->selector->GetObject(blade));
        ASSERT_NE(cell, nullptr);
        // The 3 given to Open has travelled through selectedIndex and the list to the cell.
        EXPECT_EQ(cell->TypeIndex, 3);
    });
    TapCell(blade);
    // The picker's own callback gets the tap, in place of the one that opens the detail window.
    EXPECT_EQ(picked, Lines{blade});
    bench.On(0, [&] { backpack->Close(); });
    EXPECT_EQ(closedWith, std::vector<BackpackPanel*>{backpack});

    // The inventory again: all four tabs with their own pages; no detail window was made by the pick.
    bench.On(0, [&] { backpack->Open(nullptr, BackpackPanel::kKeepDepth, ""); });
    Wait();
    EXPECT_EQ(Tabs(), (Lines{"武器*", "防具", "卡片", "道具"}));
    bench.On(0, [&] {
        // The default map has overwritten the page the picker stored for the same tab.
        EXPECT_EQ(backpack->selector->SelectType(), Page::WeaponOverview);
        EXPECT_FALSE(backpack->weaponInformaitonPage);
    });
    // A later close calls only the callback of its own opening: none.
    bench.On(0, [&] { backpack->Close(); });
    // The second opening passed null, which replaced the picker's callback, so the count stays at
    // 1.
    EXPECT_EQ(closedWith.size(), 1u);
}

TEST_F(BackpackTest, ClosingAWeaponWindowRedrawsOnlyTheClickedCell) {
    bench.On(0, [&] { backpack->Open(nullptr, BackpackPanel::kKeepDepth, ""); });
    Wait();
    TapCell(blade);
    WeaponInformation* window = backpack->weaponInformaitonPage.Get();
    ASSERT_NE(window, nullptr);
    bench.On(0, [&] {
        EXPECT_EQ(window->Object().Parent(), &backpack->Object());
        EXPECT_TRUE(window->Object().ActiveSelf());
    });
    // The cell's address is kept: a rebuilt list would be free to put another object in its place.
    platform::SceneObject* staffCell = bench.On(0, [&] { return &backpack->selector->GetObject(staff)->Object(); });
    // The lock the window would have set, then the window closes.
    bench.On(0, [&] {
        // Both weapons are locked, the staff too. If its line still shows no lock, its cell was
        // not redrawn.
        for (auto& w : *ClientData::instance().weapon) w.isLocked = true;
        window->Close();
    });
    Wait();
    EXPECT_EQ(List(), (Lines{staff + ": 木杖 +2", blade + ": 鐵大劍 鎖定"}));
    bench.On(0, [&] { EXPECT_EQ(&backpack->selector->GetObject(staff)->Object(), staffCell); });
    EXPECT_EQ(Tabs(), (Lines{"武器*", "防具", "卡片", "道具"}));
    // The window is made once.
    TapCell(staff);
    // A tap on another cell must bring back the same window, not a second one.
    EXPECT_EQ(backpack->weaponInformaitonPage.Get(), window);
}

TEST_F(BackpackTest, ClosingACardWindowRebuildsTheCardListOnlyWhenCardsWereUsedUp) {
    bench.On(0, [&] { backpack->Open(nullptr, BackpackPanel::kKeepDepth, ""); });
    Wait();
    TapTab("Card");
    ASSERT_EQ(List().size(), 2u);
    // The number of cards unchanged: the clicked cell is redrawn, the other stays as it was.
    TapCell(poet);
    CardInformation* window = backpack->cardInformaitonPage.Get();
    ASSERT_NE(window, nullptr);
    bench.On(0, [&] {
        // Both cards are locked in the cache, so the number of lines showing a lock tells how many
        // cells were redrawn.
        for (auto& c : *ClientData::instance().card) c.isLocked = true;
        window->Close();
    });
    Wait();
    const Lines redrawn = List();
    // Exactly one of the two: the clicked cell. A rebuild would have given 2.
    EXPECT_EQ(std::count_if(redrawn.begin(), redrawn.end(), [](const std::string& l) { return l.find("鎖定") != std::string::npos; }), 1)
        << redrawn[0] << " | " << redrawn[1];

    // A card used up meanwhile: the list is rebuilt from the cache.
    TapCell(poet);
    bench.On(0, [&] {
        auto& cards = *ClientData::instance().card;
        // The card removed is not the clicked one. The count falls from 2 to 1, which is what
        // makes the closing callback rebuild.
        std::erase_if(cards, [&](const ClientData::Card& c) { return c.uuid == swordsman; });
        window->Close();
    });
    Wait();
    const Lines rebuilt = List();
    ASSERT_EQ(rebuilt.size(), 1u);
    // A search from position 0 that finds its text at 0 is a test for a prefix.
    EXPECT_EQ(rebuilt[0].rfind(poet + ":", 0), 0u);
    EXPECT_NE(rebuilt[0].find("鎖定"), std::string::npos);
    // The rebuild went through the tab's handler, and the card tab must still be the chosen one.
    EXPECT_EQ(Tabs(), (Lines{"武器", "防具", "卡片*", "道具"}));
}

TEST_F(BackpackTest, EveryUseInTheItemWindowRebuildsTheItemList) {
    bench.On(0, [&] { backpack->Open(nullptr, BackpackPanel::kKeepDepth, ""); });
    Wait();
    TapTab("Item");
    const Lines before = List();
    ASSERT_EQ(before.size(), 2u);
    TapCell("10000003");
    ItemInformation* window = backpack->itemInformaitonPage.Get();
    ASSERT_NE(window, nullptr);
    bench.On(0, [&] { EXPECT_EQ(window->Object().Parent(), &backpack->Object()); });
    // One whole use: tap the button, answer yes in the message box, then wait for the refresh. A
    // failed ASSERT leaves only this lambda, not the test.
    auto use = [&] {
        ASSERT_NE(bench.Tap(0, bench.PathOf(window->Object()) + "/Main/UseButton"), nullptr);
        bench.Seconds(0.3);
        MsgBoxPanel* box = bench.On(0, [] { return LobbyMode::instance()->msgBoxPanel.Get(); });
        ASSERT_NE(bench.Tap(0, bench.On(0, [&] { return bench.PathOf(*box->YesButton); })), nullptr);
        // Both conditions are needed: the overlay is also down before the request starts, and the
        // call count alone rises before the work has ended.
        ASSERT_TRUE(bench.StepUntil([&] { return bench.BusyCount(0) == 0 && bench.server.CallCount("GetUserData") > refreshes; }));
        // Moves the mark forward, so the next use waits for a refresh of its own.
        refreshes = bench.server.CallCount("GetUserData");
        Wait();
    };
    // Calls made before the first use must not be taken for its refresh.
    refreshes = bench.server.CallCount("GetUserData");
    use();
    Lines after = List();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_NE(after, before);
    // The stack began with 2 pieces and one was used. The window is still open, so the list was
    // updated without a closing.
    EXPECT_NE(std::find(after.begin(), after.end(), "10000003: 星之碎片 1"), after.end()) << after[0] << " | " << after[1];
    // The last piece: the stack leaves the list.
    bench.On(0, [] { LobbyMode::instance()->msgBoxPanel->Close(); });
    use();
    after = List();
    ASSERT_EQ(after.size(), 1u);
    // Only the other stack is left, which was never used.
    EXPECT_EQ(after[0].rfind("10000001:", 0), 0u);
}

TEST(CardSelector, TheCardTypesChooseTheirPages) {
    using T = UICardSelector::CardSelectorType;
    // The last case casts 7 to the type and expects the same page as Overview.
    const std::vector<std::pair<T, Page>> cases = {
        {T::EquipCard, Page::EquipCard},
        {T::Overview, Page::CardOverview},
        {T::SelectMaterial, Page::SelectCardMaterial},
        {static_cast<T>(7), Page::CardOverview},
    };
    // The number is printed on failure, since the loop would not otherwise tell which case failed.
    for (const auto& [type, page] : cases)
        EXPECT_EQ(UICardSelector::PageOf(type), page) << static_cast<int>(type);
}

}  // namespace
