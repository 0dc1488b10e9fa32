// The four overview pages from their fixture templates in the room, against the stand-in: the list each
// opens, the dismantle entry on the weapon and armour pages only, the detail window made once under the
// page and opened for the tapped cell, and closing back to the room's default interface.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/screens/equipment/ArmorOverview.h"
#include "game/screens/equipment/CardOverview.h"
#include "game/screens/equipment/ItemOverview.h"
#include "game/screens/equipment/WeaponOverview.h"
#include "game/testing/ScreenBench.h"

namespace {

using Lines = std::vector<std::string>;

class OverviewPagesTest : public ::testing::Test {
protected:
    OverviewPagesTest() {
        seq = bench.SignIn(0, "Tester");
        EXPECT_TRUE(bench.stand.ClearStuff(seq));
        blade = bench.stand.GiveWeapon(seq, {1000001, 0, 1}).value();
        staff = bench.stand.GiveWeapon(seq, {1000004, 0, 0}).value();
        hat = bench.stand.GiveArmor(seq, {2000101, 0, 0}).value();
        poet = bench.stand.GiveCard(seq, {3000002, 0, 0}).value();
        EXPECT_TRUE(bench.stand.SetItem(seq, 10000003, 2));
        EXPECT_TRUE(bench.EnterRoom(0));
    }

    // The page from its template, opened, with the room's default interface hidden meanwhile.
    template <typename Page>
    Page* OpenPage(const std::string& name) {
        Page* page = bench.Place<Page>(0, name);
        EXPECT_NE(page, nullptr) << name;
        if (!page) return nullptr;
        bench.On(0, [&] {
            LobbyMode::instance()->DefaultUIGO->SetActive(false);
            page->Open();
        });
        bench.Seconds(0.5);
        return page;
    }
    void TapCell(UISelector* list, const std::string& uid) {
        ASSERT_NE(bench.Tap(0, bench.PathOf(list->Grid->Object()) + "/" + uid), nullptr) << uid;
        bench.Seconds(0.5);
    }
    bool Shown(const platform::Handle<platform::SceneObject>& object) {
        return bench.On(0, [&] { return object && object->ActiveInHierarchy(); });
    }
    // Closes through the page's own control; answers whether the default interface came back.
    bool CloseShowsDefaultUI(platform::Component* page) {
        bench.Tap(0, bench.PathOf(page->Object()) + "/Close");
        bench.Seconds(0.2);
        return bench.On(0, [&] {
            return !page->Object().ActiveSelf() && LobbyMode::instance()->DefaultUIGO->ActiveSelf();
        });
    }

    ScreenBench bench;
    std::string seq, blade, staff, hat, poet;
};

TEST_F(OverviewPagesTest, TheWeaponPageListsWeaponsAndOpensOneDetailWindowForEachTappedWeapon) {
    auto* page = OpenPage<WeaponOverview>("WeaponOverview");
    ASSERT_NE(page, nullptr);
    UISelector* list = page->weaponSelector.Get();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->SelectType(), UISelector::PageType::WeaponOverview);
    EXPECT_EQ(bench.Cells(0, list).size(), 2u);
    EXPECT_TRUE(Shown(list->TearStuffObject)) << "the dismantle entry";

    TapCell(list, blade);
    WeaponInformation* window = page->informaitonPage.Get();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(&window->GetTransform().Parent()->Object(), &page->Object());
    EXPECT_EQ(window->weaponUID, blade);
    EXPECT_TRUE(window->controllable);
    bench.On(0, [&] { window->Close(); });
    TapCell(list, staff);
    EXPECT_EQ(page->informaitonPage.Get(), window) << "made once";
    EXPECT_EQ(window->weaponUID, staff);
    EXPECT_TRUE(window->Object().ActiveSelf());
    bench.On(0, [&] { window->Close(); });
    bench.Seconds(0.3);

    EXPECT_TRUE(CloseShowsDefaultUI(page));
}

// One row per page: its list, whether the dismantle entry shows, the cell tapped, and what the detail
// window it opens holds (its uuid or item id, "(none)" when it is not open as it should be).
TEST_F(OverviewPagesTest, EachPageOpensItsListAndTheDetailWindowOfTheTappedCell) {
    ArmorOverview* armour = nullptr;
    ItemOverview* items = nullptr;
    CardOverview* cards = nullptr;
    struct Case {
        const char* name;
        std::function<platform::Component*()> open;
        std::function<UISelector*()> list;
        UISelector::PageType page;
        bool dismantle;
        std::string cell;
        // What the open detail window shows; closes it.
        std::function<std::string()> opened;
    };
    auto shownThenClosed = [](auto* window, std::string shown) {
        if (!window || !window->Object().ActiveSelf()) return std::string("(none)");
        window->Close();
        return shown;
    };
    const std::vector<Case> cases = {
        {"ArmorOverview", [&] { return armour = OpenPage<ArmorOverview>("ArmorOverview"); },
         [&] { return armour->armorSelector.Get(); }, UISelector::PageType::ArmorOverview, true, hat,
         [&] {
             ArmorInformation* w = armour->informaitonPage.Get();
             return shownThenClosed(w, w && w->controllable ? w->armorUID : "not controllable");
         }},
        {"ItemOverview", [&] { return items = OpenPage<ItemOverview>("ItemOverview"); },
         [&] { return items->itemSelector.Get(); }, UISelector::PageType::ItemOverview, false, "10000003",
         [&] {
             ItemInformation* w = items->infoPage.Get();
             return shownThenClosed(w, w && w->IDI ? std::to_string(w->IDI->id) : "no row");
         }},
        {"CardOverview", [&] { return cards = OpenPage<CardOverview>("CardOverview"); },
         [&] { return static_cast<UISelector*>(cards->cardSelector.Get()); },
         UISelector::PageType::CardOverview, false, poet,
         [&] {
             CardInformation* w = cards->infoPage.Get();
             return shownThenClosed(w, w && w->controllable ? w->cardUID : "not controllable");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Component* page = c.open();
        ASSERT_NE(page, nullptr);
        UISelector* list = c.list();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->SelectType(), c.page);
        EXPECT_EQ(Shown(list->TearStuffObject), c.dismantle);
        EXPECT_EQ(bench.Cells(0, list).size(), 1u);
        TapCell(list, c.cell);
        EXPECT_EQ(bench.On(0, c.opened), c.cell);
        bench.Seconds(0.3);
        EXPECT_TRUE(CloseShowsDefaultUI(page));
    }
}

}  // namespace
