/*
 * Drives stuff cells cloned from the fixture template through a signed-in room and checks them by
 * their public fields and the texts their labels show. The fixture stocks an account with one worn
 * weapon, one worn card and some items before it enters the room, so the tests can compare what a
 * cell draws with known stuff. Work on scene objects goes through bench.On for client 0, while
 * label texts are read back with Shown. The tests cover drawing, the empty cell, first activation,
 * and clicks and long presses.
 */
#include "game/screens/equipment/UIItem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/screens/equipment/WeaponInformation.h"
#include "game/testing/ScreenBench.h"

namespace {

using Page = UISelector::PageType;

// Cells made from the fixture template "UIItem" in the room, read through the screen text view.
class StuffCellTest : public ::testing::Test {
protected:
    // Stuff and loadout are put in place before EnterRoom, so the room opens with both pieces
    // already held and worn. The blade's 3 and true come back in the first test as the "+3" of its
    // name and as its lock mark.
    StuffCellTest() {
        seq = bench.SignIn(0, "Tester", 0);
        EXPECT_TRUE(bench.stand.ClearStuff(seq));
        blade = bench.stand.GiveWeapon(seq, {1000001, 0, 3, true}).value();
        card = bench.stand.GiveCard(seq, {3000002, 0, 0}).value();
        EXPECT_TRUE(bench.stand.SetItem(seq, 10000001, 4));
        EXPECT_TRUE(bench.stand.SetLoadouts(seq, {{"main", {card}, {}, blade, {}}}, 0));
        EXPECT_TRUE(bench.EnterRoom(0)) << bench.rig.Test(0).Log().Dump();
    }

    // Returns the cell already active, so its first-activation step is over, with IsTakeOff still
    // false, before a test calls Setup. A test that needs another state at that moment has to
    // clone its own cell.
    UIItem* Cell() {
        UIItem* cell = bench.Place<UIItem>(0, "UIItem");
        bench.On(0, [&] { cell->Object().SetActive(true); });
        return cell;
    }
    // The texts the cell's labels show.
    std::vector<std::string> Shown(UIItem* cell) {
        std::vector<std::string> out;
        // The closing slash keeps out labels of a neighbour whose path merely begins with this
        // cell's path. Labels come out in the order of the screen dump, which the expected lists
        // rely on, and empty ones are dropped.
        const std::string prefix = bench.PathOf(cell->Object()) + "/";
        const platform::UIScreenDump screen = bench.Screen(0);
        for (const auto& e : screen.Entries())
            if (e.kind == platform::UIDumpEntry::Kind::Label && e.path.rfind(prefix, 0) == 0 && !e.text.empty())
                out.push_back(e.text);
        return out;
    }

    ScreenBench bench;
    std::string seq, blade, card;
};

TEST_F(StuffCellTest, SetupByDataKindTakesTheOverviewPageAndOtherKindsChangeNothing) {
    UIItem* cell = Cell();
    bench.On(0, [&] { cell->Setup(ClientDataType::Weapon, 2, blade, 1000001, nullptr, ClientData::instance().UID); });
    EXPECT_EQ(cell->TypeID, Page::WeaponOverview);
    EXPECT_EQ(cell->TypeIndex, 2);
    EXPECT_EQ(Shown(cell), (std::vector<std::string>{"鐵大劍 +3", "裝備中", "鎖定"}));
    bench.On(0, [&] { EXPECT_EQ(cell->RareSprite->SpriteName(), "rare_1"); });

    // A skill is no stuff kind: the fields are kept and the look stays as it was.
    bench.On(0, [&] { cell->Setup(ClientDataType::Skill, 0, "4000001", 4000001, nullptr, ""); });
    EXPECT_EQ(cell->TypeID, Page::Unknown);
    EXPECT_EQ(cell->UserContent, "4000001");
    EXPECT_EQ(Shown(cell), (std::vector<std::string>{"鐵大劍 +3", "裝備中", "鎖定"}));

    // Items by data kind: the overview page with the owned amount.
    bench.On(0, [&] { cell->Setup(ClientDataType::Item, 0, "10000001", 10000001, nullptr, ""); });
    // Setup was given no amount: the 4 is what the fixture stored for this item. The equipped and
    // lock texts left by the blade must be gone too.
    EXPECT_EQ(cell->TypeID, Page::ItemOverview);
    EXPECT_EQ(Shown(cell), (std::vector<std::string>{"強化石", "4"}));
}

TEST_F(StuffCellTest, TheEmptyCellAndAMissingRecordKeepWhatTheCellShowed) {
    UIItem* cell = Cell();
    bench.On(0, [&] { cell->Setup(Page::EquipCard, 0, card, 3000002, nullptr, ""); });
    EXPECT_EQ(Shown(cell), (std::vector<std::string>{"吟遊詩人", "裝備中", "不可用"}));
    // A card cell whose content is "-1" reports the take-off and only redraws its selection mark.
    bench.On(0, [&] {
        // The fields are written directly, without Setup, so the card's name and marks can only be
        // left over from the draw before. Setting selected makes the one permitted change visible
        // as an extra text.
        cell->UserContent = "-1";
        cell->selected = true;
        cell->Refresh();
    });
    EXPECT_TRUE(cell->IsTakeOff);
    EXPECT_EQ(Shown(cell), (std::vector<std::string>{"吟遊詩人", "裝備中", "已選", "不可用"}));
    // Stuff the player does not hold: nothing changes.
    bench.On(0, [&] { cell->Setup(Page::WeaponOverview, 0, "gone", 1000001, nullptr, ""); });
    EXPECT_EQ(Shown(cell), (std::vector<std::string>{"吟遊詩人", "裝備中", "已選", "不可用"}));

    bench.On(0, [&] { cell->SetupEmpty(); });
    EXPECT_EQ(cell->ID, -1);
    EXPECT_EQ(cell->UserContent, "-1");
    EXPECT_FALSE(cell->isDisable);
    EXPECT_TRUE(Shown(cell).empty());
    // The empty cell hides its icon but only blanks its name: the label object stays active with
    // no text.
    bench.On(0, [&] {
        EXPECT_FALSE(cell->Image->Object().ActiveSelf());
        EXPECT_TRUE(cell->Label->Object().ActiveSelf());
    });
}

// Before activation the name label is put in the opposite of the expected state, so a pass shows
// that activation changed it. With takeOff true it starts on and must go off; with takeOff false
// it starts off and must come on.
TEST_F(StuffCellTest, FirstActivationHidesTheTextsOfATakeOffCellOnlyOnce) {
    struct Case {
        bool takeOff;
        bool labelsShown;
    };
    for (const Case& c : {Case{true, false}, Case{false, true}}) {
        UIItem* cell = bench.On(0, [&]() -> UIItem* {
            FileManager::TemplatePtr made = FileManager::LoadUI("UIItem");
            auto* copy = platform::Scenes().CloneObjectAsChild(*LobbyMode::instance()->windowLayer, *made);
            auto* item = copy->GetComponent<UIItem>();
            item->IsTakeOff = c.takeOff;
            item->Label->Object().SetActive(!c.labelsShown);
            copy->SetActive(true);
            return item;
        });
        bench.On(0, [&] {
            EXPECT_EQ(cell->Label->Object().ActiveSelf(), c.labelsShown);
            EXPECT_EQ(cell->AmountLabel->Object().ActiveSelf(), c.labelsShown);
            // Later activations leave the parts alone.
            cell->Object().SetActive(false);
            // Flipped while the cell is off. In the take-off case the label is switched back on
            // and must stay on, although IsTakeOff is still true.
            cell->Label->Object().SetActive(!c.labelsShown);
            cell->Object().SetActive(true);
            EXPECT_EQ(cell->Label->Object().ActiveSelf(), !c.labelsShown);
        });
    }
    // The template variant runs no first activation.
    bench.On(0, [&] {
        auto* object = platform::Scenes().CreateObject("Variant", LobbyMode::instance()->windowLayer.Get());
        // Switched off before the component is added, so activation comes only after IsTakeOff and
        // the label are set. The base cell would hide the label at that point.
        object->SetActive(false);
        auto* variant = object->AddComponent<UIItemItem>();
        auto* label = platform::Scenes().CreateObject("Name", object)->AddComponent<platform::TextLabel>();
        variant->Label = label->HandleOf<platform::TextLabel>();
        variant->IsTakeOff = true;
        variant->Setup(0, blade);
        object->SetActive(true);
        EXPECT_TRUE(label->Object().ActiveSelf());
        EXPECT_EQ(variant->UserContent, "");
    });
}

TEST_F(StuffCellTest, DisabledCellsIgnoreClicksButStillOpenTheirDetailAndNothingOpensOutsideTheLobby) {
    UIItem* cell = Cell();
    int clicks = 0;
    // The empty owner is what later makes the detail window report controllable as false.
    bench.On(0, [&] { cell->Setup(Page::TearWeapon, 0, blade, 1000001, [&](UIItem*) { ++clicks; }, ""); });
    EXPECT_TRUE(cell->isDisable);
    // A non-null result shows the tap landed on something, so the zero count means that the cell
    // refused it.
    ASSERT_NE(bench.Tap(0, bench.PathOf(cell->Object())), nullptr);
    EXPECT_EQ(clicks, 0);
    bench.LongPress(0, bench.PathOf(cell->Object()));
    bench.Seconds(0.2);
    auto* window = bench.On(0, [] {
        return platform::Scenes().Find("UI Root/Windows/WeaponInformation(Clone)");
    });
    ASSERT_NE(window, nullptr);
    bench.On(0, [&] {
        auto* info = window->GetComponent<WeaponInformation>();
        EXPECT_EQ(info->weaponUID, blade);
        EXPECT_FALSE(info->controllable);
        info->Close();
        // Enabling the cell lets the next click through, which brings the count to 1. The click
        // after the callback is cleared must leave it there.
        cell->SetupDisable(false);
        cell->OnButtonClickWithCallback(cell);
        // Without a callback a click does nothing.
        cell->clickCallback = nullptr;
        cell->OnButtonClickWithCallback(cell);
    });
    EXPECT_EQ(clicks, 1);

    // In a scene without the router a long press opens nothing.
    bench.On(0, [&] {
        // The router still exists here, so this press must bring the same window object back. It
        // is then hidden by hand, so that a later opening would be noticed.
        cell->OnLongPress();
        EXPECT_TRUE(window->ActiveSelf());
        window->SetActive(false);
        platform::Scenes().Destroy(&LobbyMode::instance()->Object());
    });
    // Gives the destruction time to finish; the assertion below confirms the router is gone before
    // the last press.
    bench.Seconds(0.1);
    bench.On(0, [&] {
        ASSERT_EQ(LobbyMode::instance(), nullptr);
        cell->OnLongPress();
        EXPECT_FALSE(window->ActiveSelf());
    });
}

}  // namespace
