/*
 * Opens the stuff list on page after page for one player with known belongings and compares the
 * text of its cells, controls and windows with what each page is expected to offer. The fixture
 * gives the stuff, enters the room and places the list; Open then fills it and returns the cells
 * as lines of uid, name and marks. Some state outlives a call to Open within a test: the recorded
 * clicks, the sort choice kept in flags, the material pickers' static state and the cell objects.
 * Steps that change it therefore depend on their order.
 */
#include "game/screens/equipment/UISelector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/data/storage/ClientFlag.h"
#include "game/screens/equipment/ArmorQualityUp.h"
#include "game/screens/equipment/CardEnhance.h"
#include "game/screens/equipment/TransformStuffs.h"
#include "game/screens/equipment/UIItem.h"
#include "game/screens/equipment/UISelectorCategoryPanel.h"
#include "game/screens/equipment/UISelectorSortPanel.h"
#include "game/screens/equipment/WeaponQualityUp.h"
#include "game/testing/ScreenBench.h"
#include "platform/testing/TestEngine.h"
#include "platform/ui/ToggleSwitch.h"

namespace {

using Page = UISelector::PageType;
using Lines = std::vector<std::string>;

// A player who owns a little of everything (the fixture tables' rows), with two loadouts: the worn one
// holds blade, hat and trainee, the other one twins, gloves and bard.
class StuffListTest : public ::testing::Test {
protected:
    // The order of giving matters: lists open newest first, so the expected lines run backwards
    // from here. The uuids come from the server, so loadouts and expectations use the stored ones.
    StuffListTest() {
        // Gender 1 is the boy's, so the equip page for armor leaves out the girls' boots.
        seq = bench.SignIn(0, "Tester", /*gender*/ 1);
        auto& s = bench.stand;
        EXPECT_TRUE(s.ClearStuff(seq));
        // For weapons and armor the second value is the quality and the third the enhancement: the
        // twins have quality 5 and show "+2". A fourth value of true locks the piece.
        blade = s.GiveWeapon(seq, {1000001, 0, 0}).value();
        blade1 = s.GiveWeapon(seq, {1000001, 1, 1}).value();
        twins = s.GiveWeapon(seq, {1000002, 5, 2, true}).value();
        lance = s.GiveWeapon(seq, {1000003, 2, 0}).value();
        hat = s.GiveArmor(seq, {2000101, 0, 3}).value();
        cloth = s.GiveArmor(seq, {2000102, 5, 1, true}).value();
        gloves = s.GiveArmor(seq, {2000104, 1, 0}).value();
        boots = s.GiveArmor(seq, {2000105, 0, 0}).value();
        // For cards the second value is the total experience and the third the limit, which the
        // sort cases rely on: 100, 100 and 40 put the keeper first when LV ascends.
        trainee = s.GiveCard(seq, {3000001, 100, 0}).value();
        bard = s.GiveCard(seq, {3000002, 100, 1, true}).value();
        keeper = s.GiveCard(seq, {3000003, 40, 2}).value();
        EXPECT_TRUE(s.SetItem(seq, 10000001, 3));
        EXPECT_TRUE(s.SetItem(seq, 10000002, 5));
        EXPECT_TRUE(s.SetItem(seq, 10000003, 2));
        EXPECT_TRUE(s.SetItem(seq, 10000004, 0));
        // Two loadouts, with the first one worn, tell apart the pages that count the worn one from
        // those that count both: the twins are marked as worn on the overview and not on the equip
        // page.
        EXPECT_TRUE(s.SetLoadouts(seq, {{"main", {trainee}, {hat}, blade, {}}, {"spare", {bard}, {gloves}, twins, {}}}, 0));
        EXPECT_TRUE(bench.EnterRoom(0));
        list = bench.Place<UISelector>(0, "StuffList");
        EXPECT_NE(list, nullptr);
    }

    // Opens the page with a callback that records the clicked cells, and lets the layout settle.
    Lines Open(Page page, int subType = 0) {
        // The 7 is a slot index with no meaning beyond being found again in the cells. The
        // callback appends to clicked, which Open does not empty, so a test sees clicks from its
        // earlier pages too.
        bench.On(0, [&] { list->Open(page, subType, 7, [this](UIItem* cell) { clicked.push_back(cell->GetUID()); }); });
        bench.Seconds(0.5);
        return Cells();
    }
    Lines Cells() { return bench.Cells(0, list); }
    std::string Path(const std::string& below = "") {
        return bench.PathOf(list->Object()) + (below.empty() ? "" : "/" + below);
    }
    void Tap(const std::string& below) {
        ASSERT_NE(bench.Tap(0, Path(below)), nullptr) << below;
        bench.Seconds(0.5);
    }
    // Returns "(hidden)" when the label is not on screen, so an absent control differs from one
    // with an empty text.
    std::string Label(const std::string& below) {
        const platform::UIScreenDump screen = bench.Screen(0);
        const platform::UIDumpEntry* entry = screen.Find(Path(below));
        return entry ? entry->text : "(hidden)";
    }

    ScreenBench bench;
    UISelector* list = nullptr;
    std::string seq, blade, blade1, twins, lance, hat, cloth, gloves, boots, trainee, bard, keeper;
    std::vector<std::string> clicked;
};

// A line holds the uid, the name with "+n" when enhanced, and the marks in the order worn, locked,
// unusable. "-1:" is the empty cell that some pages put first. The crafting pages leave the "+n"
// out, so the twins appear there without their "+2".
TEST_F(StuffListTest, EveryPageListsItsSourceWithItsMarksNewestFirst) {
    const std::string E = "裝備中", L = "鎖定", D = "不可用";
    struct Case {
        Page page;
        int subType;
        Lines cells;
    };
    const std::vector<Case> cases = {
        {Page::EquipCard, 0, {"-1:", keeper + ": 守門人", bard + ": 吟遊詩人 " + L, trainee + ": 見習劍士 " + E + " " + D}},
        {Page::CardOverview, 0, {keeper + ": 守門人", bard + ": 吟遊詩人 " + E + " " + L, trainee + ": 見習劍士 " + E}},
        {Page::SelectCardMaterial, 0,
         {keeper + ": 守門人", bard + ": 吟遊詩人 " + E + " " + L + " " + D, trainee + ": 見習劍士 " + E + " " + D}},
        {Page::WeaponOverview, 0,
         {lance + ": 鐵槍盾", twins + ": 鐵雙刃 +2 " + E + " " + L, blade1 + ": 鐵大劍 +1", blade + ": 鐵大劍 " + E}},
        {Page::EquipWeapon, 0, {lance + ": 鐵槍盾", twins + ": 鐵雙刃 +2 " + L, blade1 + ": 鐵大劍 +1", blade + ": 鐵大劍 " + E}},
        // The twins stand at their row's highest quality.
        {Page::SelectWeaponQualityUpTarget, 0, {lance + ": 鐵槍盾", blade1 + ": 鐵大劍 +1", blade + ": 鐵大劍 " + E}},
        {Page::SelectWeaponQualityUpMaterial, 0, {"-1:", "10000002: 高級強化石 5", "10000001: 強化石 3"}},
        {Page::ArmorOverview, 0,
         {boots + ": 旅人靴", gloves + ": 旅人袖 " + E, cloth + ": 旅人衣 +1 " + L, hat + ": 旅人帽 +3 " + E}},
        // A boy sees pieces for boys and for both, never the girls' boots.
        {Page::EquipArmor, 0, {"-1:", gloves + ": 旅人袖", cloth + ": 旅人衣 +1 " + L, hat + ": 旅人帽 +3 " + E}},
        {Page::SelectArmorQualityUpTarget, 0, {boots + ": 旅人靴", gloves + ": 旅人袖 " + E, hat + ": 旅人帽 +3 " + E}},
        {Page::SelectArmorQualityUpMaterial, 0, {"-1:", "10000002: 高級強化石 5", "10000001: 強化石 3"}},
        // A stack of 0 is never listed.
        {Page::ItemOverview, 0, {"10000003: 星之碎片 2", "10000002: 高級強化石 5", "10000001: 強化石 3"}},
        {Page::SelectTransformStuffsMaterial, 0,
         {"-1:", "10000003: 星之碎片 2", "10000002: 高級強化石 5", "10000001: 強化石 3"}},
        {Page::SelectTransformStuffsMaterial, 1,
         {"-1:", lance + ": 鐵槍盾", twins + ": 鐵雙刃 " + E + " " + L + " " + D, blade1 + ": 鐵大劍", blade + ": 鐵大劍 " + E + " " + D}},
        {Page::SelectTransformStuffsMaterial, 2,
         {"-1:", boots + ": 旅人靴", gloves + ": 旅人袖 " + E + " " + D, cloth + ": 旅人衣 " + L + " " + D, hat + ": 旅人帽 " + E + " " + D}},
        {Page::SelectTransformStuffsMaterial, 3, {"-1:"}},
        {Page::TearWeapon, 0,
         {lance + ": 鐵槍盾", twins + ": 鐵雙刃 +2 " + E + " " + L + " " + D, blade1 + ": 鐵大劍 +1", blade + ": 鐵大劍 " + E + " " + D}},
        {Page::TearArmor, 0,
         {boots + ": 旅人靴", gloves + ": 旅人袖 " + E + " " + D, cloth + ": 旅人衣 +1 " + L + " " + D, hat + ": 旅人帽 +3 " + E + " " + D}},
        {static_cast<Page>(15), 0, {}},
        {Page::Unknown, 0, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Open(c.page, c.subType), c.cells) << "page " << static_cast<int>(c.page) << " sub " << c.subType;
        // Every cell carries the page, the slot index and the owner the page gives.
        const bool own = c.page == Page::EquipCard || c.page == Page::CardOverview ||
                         c.page == Page::WeaponOverview || c.page == Page::EquipWeapon ||
                         c.page == Page::ArmorOverview || c.page == Page::EquipArmor || c.page == Page::ItemOverview;
        bench.On(0, [&] {
            for (const auto& entry : list->GetObjects()) {
                auto* cell = dynamic_cast<UIItem*>(entry.Get());
                // Hidden cells are left over from longer pages and may still hold old values; the
                // empty cell is passed over too, as it stands for no piece.
                if (!cell || !cell->Object().ActiveSelf() || cell->UserContent == "-1") continue;
                EXPECT_EQ(cell->TypeID, c.page);
                EXPECT_EQ(cell->TypeIndex, 7);
                // The owner is filled in on pages that show the player's own stuff and left empty
                // on those for picking or dismantling; the detail window shows its lock button
                // accordingly.
                EXPECT_EQ(cell->ownerUID, own ? ClientData::instance().UID : "") << static_cast<int>(c.page);
            }
        });
    }
}

TEST_F(StuffListTest, ControlsFollowThePageAndTheSwitchLeavesOutWhatLoadoutsHold) {
    // The dismantle control shows on the overview, its buttons on the dismantle page; items have no switch.
    Open(Page::WeaponOverview);
    EXPECT_EQ(Label("Tear/Label"), "分解");
    EXPECT_EQ(Label("TearButtons/Confirm/Label"), "(hidden)");
    Open(Page::TearWeapon);
    EXPECT_EQ(Label("Tear/Label"), "(hidden)");
    EXPECT_EQ(Label("TearButtons/Confirm/Label"), "確認分解");
    Open(Page::ItemOverview);
    EXPECT_EQ(Label("Equipping/Label"), "(hidden)");
    EXPECT_EQ(Label("Category/Label"), "(hidden)");

    struct Case {
        Page page;
        Lines cells;
    };
    // The expected lines are those of the full pages less the pieces marked as worn there. On the
    // equip pages the twins, the gloves and the bard remain, since the spare loadout holds them.
    const std::vector<Case> cases = {
        // Only the worn loadout's card is held back here; the overview holds back both loadouts' cards.
        {Page::EquipCard, {"-1:", keeper + ": 守門人", bard + ": 吟遊詩人 鎖定"}},
        {Page::CardOverview, {keeper + ": 守門人"}},
        {Page::EquipWeapon, {lance + ": 鐵槍盾", twins + ": 鐵雙刃 +2 鎖定", blade1 + ": 鐵大劍 +1"}},
        {Page::EquipArmor, {"-1:", gloves + ": 旅人袖", cloth + ": 旅人衣 +1 鎖定"}},
        {Page::ArmorOverview, {boots + ": 旅人靴", cloth + ": 旅人衣 +1 鎖定"}},
    };
    for (const Case& c : cases) {
        Open(c.page);
        EXPECT_EQ(Label("Equipping/Label"), "顯示裝備中");
        // One tap turns the switch off, as Open has just set it on.
        Tap("Equipping");
        EXPECT_FALSE(list->ShowEquipping);
        EXPECT_EQ(Cells(), c.cells) << static_cast<int>(c.page);
    }
    // Opening again shows everything, with the switch back on.
    Open(Page::CardOverview);
    EXPECT_TRUE(list->ShowEquipping);
    EXPECT_TRUE(list->equippingToggle->Value());
    EXPECT_EQ(Cells().size(), 3u);
}

TEST_F(StuffListTest, MaterialPagesReadThePickerState) {
    // Before any picker opened, nothing is held back or chosen.
    EXPECT_EQ(Open(Page::SelectCardMaterial).size(), 3u);
    // Writes the pickers' static state directly instead of opening the pickers. The counts are
    // what is placed already, and the pages show owned less placed: 5 - 4 = 1 and 3 - 3 = 0 for
    // weapons, 3 - 2 = 1 for armor. The 0 disables its cell.
    bench.On(0, [&] {
        CardEnhance::currentCardUID() = keeper;
        CardEnhance::eatCardUIDs() = {trainee};
        WeaponQualityUp::materialCount() = {{"10000001", 3}, {"10000002", 4}};
        ArmorQualityUp::materialCount() = {{"10000001", 2}};
        TransformStuffs::selectMaterialUserContent() = "10000002";
        TransformStuffs::materialCount() = {{"10000002", 1}, {"10000001", 2}, {lance, 1}};
    });
    // The keeper is the current card and vanishes from its own materials; the trainee is in
    // eatCardUIDs and is marked as chosen.
    EXPECT_EQ(Open(Page::SelectCardMaterial),
              (Lines{bard + ": 吟遊詩人 裝備中 鎖定 不可用", trainee + ": 見習劍士 裝備中 已選 不可用"}));
    EXPECT_EQ(Open(Page::SelectWeaponQualityUpMaterial), (Lines{"-1:", "10000002: 高級強化石 1", "10000001: 強化石 0 不可用"}));
    EXPECT_EQ(Open(Page::SelectArmorQualityUpMaterial), (Lines{"-1:", "10000002: 高級強化石 5", "10000001: 強化石 1"}));
    // The item of the slot being edited shows all it owns and stays usable; another one placed elsewhere
    // shows what is left and is disabled; a weapon in a slot is disabled.
    EXPECT_EQ(Open(Page::SelectTransformStuffsMaterial, 0),
              (Lines{"-1:", "10000003: 星之碎片 2", "10000002: 高級強化石 5 已選", "10000001: 強化石 1 不可用"}));
    EXPECT_EQ(Open(Page::SelectTransformStuffsMaterial, 1).at(1), lance + ": 鐵槍盾 不可用");
}

TEST_F(StuffListTest, TheCategoryPanelFiltersBySubKindWithItsButtonsInOrder) {
    Open(Page::WeaponOverview);
    EXPECT_EQ(Label("Category/Label"), "全部");
    Tap("Category");
    auto* panel = list->categoryPanel.Get();
    ASSERT_NE(panel, nullptr);
    // The weapon set only, laid out by sub-kind although the template lists them otherwise.
    std::vector<std::pair<platform::Vector3, std::string>> shown;
    bench.On(0, [&] {
        for (const auto& b : panel->buttonGrid->Object().Children())
            if (b->ActiveSelf()) shown.push_back({b->GetTransform().LocalPosition(), b->Name()});
    });
    // Orders the buttons as they are read: larger y first, as y points up, then smaller x. The
    // names then prove the layout rather than the order of the children.
    std::sort(shown.begin(), shown.end(), [](auto& a, auto& b) {
        return a.first.y != b.first.y ? a.first.y > b.first.y : a.first.x < b.first.x;
    });
    std::vector<std::string> names;
    for (auto& s : shown)
        names.push_back(s.second);
    EXPECT_EQ(names, (std::vector<std::string>{"W0", "W1", "W2", "W3", "W4", "W5"}));

    // Choosing a kind closes the panel and refills the list at once, with no call to Open. W1
    // leaves the two pieces of id 1000001.
    ASSERT_NE(bench.Tap(0, bench.PathOf(panel->Object()) + "/Main/Grid/W1"), nullptr);
    bench.Seconds(0.5);
    EXPECT_FALSE(panel->Object().ActiveSelf());
    EXPECT_EQ(Label("Category/Label"), "大劍");
    EXPECT_EQ(Cells(), (Lines{blade1 + ": 鐵大劍 +1", blade + ": 鐵大劍 裝備中"}));

    struct Case {
        Page page;
        int subType;
        std::string label;
        size_t cells;
    };
    // A sub-kind can also be given to Open. A caption key that has no text shows as the key in
    // quotes. The counts include the empty cell: four weapons and that cell make 5 on the crafting
    // page's sub-kind 1, while sub-kind 3 has that cell alone.
    for (const Case& c : std::vector<Case>{{Page::ArmorOverview, 16, "鞋子", 1},
                                           {Page::ItemOverview, 2, "素材", 1},
                                           {Page::ArmorOverview, 0, "全部", 4},
                                           // Cards have no kinds: every card whatever the sub-kind.
                                           {Page::CardOverview, 3, "\"CardType_3\"", 3},
                                           {Page::SelectTransformStuffsMaterial, 1, "武器", 5},
                                           {Page::SelectTransformStuffsMaterial, 3, "", 1}}) {
        Open(c.page, c.subType);
        // Read from the label itself, since the item page hides the category control and Label
        // would answer "(hidden)".
        bench.On(0, [&] { EXPECT_EQ(list->categoryLabel->ProcessedText(), c.label); });
        EXPECT_EQ(Cells().size(), c.cells) << c.label;
    }
}

// Filling puts pieces into existing cells by position and hides the rest, so the number of objects
// follows the largest page so far: 4 weapons, still 4 for one lance and for four armor pieces,
// then 5 for four weapons and the empty cell.
TEST_F(StuffListTest, CellsAreReusedByPositionAndSurplusOnesHidden) {
    Open(Page::WeaponOverview);
    // Counts hidden children too, which is what tells hiding from destroying.
    auto children = [&] { return bench.On(0, [&] { return list->Grid->Object().Children().size(); }); };
    const size_t made = children();
    EXPECT_EQ(made, 4u);
    Open(Page::WeaponOverview, 3);
    EXPECT_EQ(Cells(), (Lines{lance + ": 鐵槍盾"}));
    EXPECT_EQ(children(), made);
    Open(Page::ArmorOverview);
    EXPECT_EQ(Cells().size(), 4u);
    EXPECT_EQ(children(), made);
    // One more cell than ever before: one more object.
    Open(Page::SelectTransformStuffsMaterial, 1);
    EXPECT_EQ(children(), made + 1);
}

TEST_F(StuffListTest, ClicksReachTheCallbackUnlessTheCellIsDisabled) {
    Open(Page::TearWeapon);
    // The dismantle pages choose through their own selection, whatever the list's callback.
    Tap("Scroll/Grid/" + lance);
    EXPECT_TRUE(clicked.empty());

    Open(Page::SelectCardMaterial);
    Tap("Scroll/Grid/" + keeper);
    Tap("Scroll/Grid/" + trainee);  // equipped: disabled
    EXPECT_EQ(clicked, (std::vector<std::string>{keeper}));

    std::vector<std::string> replaced;
    // A new callback replaces the one from Open: the tap lands in replaced while clicked keeps its
    // single entry.
    bench.On(0, [&] { list->SetButtonClickCallback([&](UIItem* cell) { replaced.push_back(cell->UserContent); }); });
    Tap("Scroll/Grid/" + keeper);
    EXPECT_EQ(replaced, (std::vector<std::string>{keeper}));
    EXPECT_EQ(clicked.size(), 1u);
}

TEST_F(StuffListTest, ALongPressOpensTheDetailWindowControllableOnlyForOwnStuffAndRefreshesOnClose) {
    Open(Page::WeaponOverview);
    bench.LongPress(0, Path("Scroll/Grid/" + blade1));
    bench.Seconds(0.3);
    platform::UIScreenDump screen = bench.Screen(0);
    const std::string window = "UI Root/Windows/WeaponInformation(Clone)";
    ASSERT_NE(screen.Find(window + "/Name"), nullptr) << screen.ToString();
    EXPECT_EQ(screen.Find(window + "/Name")->text, "鐵大劍 +1");
    EXPECT_NE(screen.Find(window + "/Controls/LockButton/Label"), nullptr);
    // A tap on a cell under the window reaches the window, not the cell.
    bench.Tap(0, Path("Scroll/Grid/" + lance));
    EXPECT_TRUE(clicked.empty());

    // What the window changed shows on the cell once it closes.
    bench.On(0, [&] {
        // Edits the client's data without telling the list, so the "+4" on the cell has to come
        // from the refresh when the window closes.
        for (auto& w : *ClientData::instance().weapon)
            if (w.uuid == blade1) w.enhancement = 4;
    });
    ASSERT_NE(bench.Tap(0, "UI Root/Windows/WeaponInformation(Clone)/CloseButton"), nullptr);
    bench.Seconds(0.3);
    EXPECT_EQ(Cells().at(2), blade1 + ": 鐵大劍 +4");

    // Stuff shown for picking opens the window without the owner's controls; items open nothing.
    Open(Page::SelectArmorQualityUpTarget);
    bench.LongPress(0, Path("Scroll/Grid/" + boots));
    bench.Seconds(0.3);
    screen = bench.Screen(0);
    ASSERT_NE(screen.Find("UI Root/Windows/ArmorInformation(Clone)/Name"), nullptr);
    EXPECT_EQ(screen.Find("UI Root/Windows/ArmorInformation(Clone)/Name")->text, "旅人靴");
    // This page leaves ownerUID empty, so the window has no lock button; the name found above
    // proves that the window itself is open.
    EXPECT_EQ(screen.Find("UI Root/Windows/ArmorInformation(Clone)/Controls/LockButton/Label"), nullptr);
    ASSERT_NE(bench.Tap(0, "UI Root/Windows/ArmorInformation(Clone)/CloseButton"), nullptr);

    Open(Page::ItemOverview);
    // Cleared first so that the uid found in the log below comes from this press.
    bench.On(0, [&] { bench.rig.Test(0).Log().Clear(); });
    bench.LongPress(0, Path("Scroll/Grid/10000001"));
    EXPECT_FALSE(bench.Screen(0).ShowsText("關閉"));
    // The press itself is logged with the cell's uid.
    EXPECT_TRUE(bench.rig.Test(0).Log().Contains(platform::LogLevel::Info, "10000001"));
}

// Sorting.

TEST_F(StuffListTest, APageStartsByPositionDescendingAndKeepsItsChoiceInFlags) {
    EXPECT_EQ(Open(Page::WeaponOverview).front(), lance + ": 鐵槍盾");
    EXPECT_EQ(Label("Order/Label"), "降冪");
    EXPECT_EQ(Label("Sort/Label"), "依取得時間");
    bench.On(0, [] {
        // Opening alone stores the defaults: nothing has been chosen yet when these files exist.
        EXPECT_TRUE(platform::Engine::Require().PersistentData().Exists("ClientFlags/WeaponOverviewSortType"));
        EXPECT_TRUE(platform::Engine::Require().PersistentData().Exists("ClientFlags/WeaponOverviewAscendingSort"));
    });

    // The sort panel shows the weapon kinds; a kind is stored, shown and applied.
    Tap("Sort");
    auto* panel = list->sortPanel.Get();
    ASSERT_NE(panel, nullptr);
    int shown = 0;
    bench.On(0, [&] {
        for (const auto& b : panel->buttonGrid->Object().Children())
            shown += b->ActiveSelf() ? 1 : 0;
    });
    EXPECT_EQ(shown, 9);
    ASSERT_NE(bench.Tap(0, bench.PathOf(panel->Object()) + "/Main/Grid/S13"), nullptr);
    bench.Seconds(0.5);
    EXPECT_FALSE(panel->Object().ActiveSelf());
    EXPECT_EQ(Label("Sort/Label"), "依強化");
    // Equal values keep the grid's own order, the collection's.
    EXPECT_EQ(Cells(), (Lines{twins + ": 鐵雙刃 +2 裝備中 鎖定", blade1 + ": 鐵大劍 +1", blade + ": 鐵大劍 裝備中", lance + ": 鐵槍盾"}));
    // The direction turns the compared value round but not the ties. Blade and lance, both at 0,
    // keep the blade first either way, so the ascending list is not the descending one reversed.
    Tap("Order");
    EXPECT_EQ(Label("Order/Label"), "升冪");
    EXPECT_EQ(Cells(), (Lines{blade + ": 鐵大劍 裝備中", lance + ": 鐵槍盾", blade1 + ": 鐵大劍 +1", twins + ": 鐵雙刃 +2 裝備中 鎖定"}));

    // The dismantle page shares the overview's flags.
    Open(Page::TearWeapon);
    EXPECT_EQ(Label("Sort/Label"), "依強化");
    EXPECT_EQ(Label("Order/Label"), "升冪");

    // A fresh engine on the same data folder reads the same choice.
    const auto folder = bench.On(0, [] { return platform::Engine::Require().PersistentData().Root(); });
    platform::testing::DeviceRun fresh(folder);
    // Makes the fresh engine the current one, so ClientFlag has to read the values from the folder
    // and not from the first engine's memory.
    platform::Engine::Scope scope(*fresh);
    EXPECT_EQ(ClientFlag::Get("WeaponOverviewSortType"), static_cast<int>(UISelector::SortType::Enhance));
    EXPECT_EQ(ClientFlag::Get("WeaponOverviewAscendingSort"), 1);
}

// The empty cell stays in front in both directions, as the two Enhance rows for armor show. Items
// have no enhancement to compare, so they tie and keep their order.
TEST_F(StuffListTest, EachKindComparesItsOwnValueAndTheEmptyCellStaysFirst) {
    struct Case {
        Page page;
        UISelector::SortType kind;
        bool ascending;
        std::vector<std::string> order;
    };
    using K = UISelector::SortType;
    // Ties keep the grid's own order, which is the collection's (the fill's positions).
    const std::vector<Case> cases = {
        {Page::WeaponOverview, K::Quality, true, {blade, blade1, lance, twins}},
        {Page::WeaponOverview, K::Rare, false, {lance, blade, blade1, twins}},
        {Page::WeaponOverview, K::HP, true, {blade, blade1, twins, lance}},
        {Page::WeaponOverview, K::ID, true, {blade, blade1, twins, lance}},
        {Page::EquipArmor, K::Enhance, true, {"-1", gloves, cloth, hat}},
        {Page::EquipArmor, K::Enhance, false, {"-1", hat, cloth, gloves}},
        {Page::ArmorOverview, K::Quality, false, {cloth, gloves, hat, boots}},
        // Cards order by their total experience.
        {Page::CardOverview, K::LV, true, {keeper, trainee, bard}},
        {Page::CardOverview, K::Limit, false, {keeper, bard, trainee}},
        {Page::CardOverview, K::SP, false, {trainee, bard, keeper}},
        {Page::ItemOverview, K::Amount, true, {"10000003", "10000001", "10000002"}},
        {Page::ItemOverview, K::Rare, false, {"10000003", "10000002", "10000001"}},
        {Page::ItemOverview, K::Enhance, true, {"10000001", "10000002", "10000003"}},
        {Page::SelectArmorQualityUpMaterial, K::Amount, false, {"-1", "10000002", "10000001"}},
    };
    for (const Case& c : cases) {
        bench.On(0, [&] {
            // The page is set before the kind and the direction because both are stored under the
            // current page's flags; Open then reads them back. Going through the setters avoids
            // the sort panel, which has its own test.
            list->selectType = c.page;
            list->SetSelectSortType(c.kind);
            list->SetAscendingSort(c.ascending);
        });
        Lines cells = Open(c.page);
        std::vector<std::string> order;
        // Cuts the line at its first colon, which leaves the uid, or "-1" for the empty cell.
        for (auto& line : cells)
            order.push_back(line.substr(0, line.find(':')));
        EXPECT_EQ(order, c.order) << static_cast<int>(c.page) << " by " << static_cast<int>(c.kind);
    }
    // The two quality-up material pages share their choice.
    bench.On(0, [&] { EXPECT_EQ(list->SelectSortType(), K::Amount); });
    Open(Page::SelectWeaponQualityUpMaterial);
    EXPECT_EQ(Label("Sort/Label"), "依數量");
}

TEST_F(StuffListTest, ComparisonsStayConsistentAndKindsOutOfRangeInstallNothing) {
    Open(Page::EquipArmor);
    bench.On(0, [&] {
        // A second empty cell, as a fault in a template could make: two of them are equal both ways.
        UIItem* other = dynamic_cast<UIItem*>(list->CreateObject());
        ASSERT_NE(other, nullptr);
        other->SetupUID("-1");
        other->SetupEmpty();
        std::vector<platform::SceneObject*> cells;
        for (const auto& child : list->Grid->Object().Children())
            cells.push_back(child.get());
        // Swapping the arguments must turn the sign, also for a cell against itself, where that
        // forces 0. A comparison that broke this would make the sort's result depend on the order
        // of its input.
        for (auto compare : {UISelector::SortByRare, UISelector::SortByID, UISelector::SortByGetTime, UISelector::SortByHP})
            for (auto* a : cells)
                for (auto* b : cells)
                    EXPECT_EQ(compare(*a, *b), -compare(*b, *a)) << a->Name() << " " << b->Name();
        platform::Scenes().Destroy(&other->Object());
    });

    // 99 matches no sort kind and goes straight into the flag, past the panel that offers the real
    // ones. The page must still open, and the label shows the key of the missing caption in
    // quotes.
    bench.On(0, [] { ClientFlag::Set("ArmorOverviewSortType", 99); });
    Open(Page::ArmorOverview);
    EXPECT_EQ(Label("Sort/Label"), "\"Sort99\"");
    // A crafting page of no data kind keeps no flags and shows no sort buttons.
    Open(Page::SelectTransformStuffsMaterial, 3);
    // The panel opens even without a kind of data, and then shows none of its buttons.
    Tap("Sort");
    int shown = 0;
    bench.On(0, [&] {
        for (const auto& b : list->sortPanel->buttonGrid->Object().Children())
            shown += b->ActiveSelf() ? 1 : 0;
        EXPECT_FALSE(platform::Engine::Require().PersistentData().Exists("ClientFlags/SelectTransformStuffsMaterialSortType"));
        // currentDataType follows the sub-kind passed to Open, here 3, even though that sub-kind
        // lists nothing.
        EXPECT_EQ(UISelector::currentDataType(), static_cast<ClientDataType>(3));
    });
    EXPECT_EQ(shown, 0);
}

}  // namespace
