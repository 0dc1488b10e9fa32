/*
 * Checks the list view by running it in a test engine. The fixture builds a panel with a scroll
 * list, a grid and a bar; a test then makes entries, names them with SetupUID, hands them to
 * MergeUpdate and steps frames until layout and fade are over. Listed gives the view's own order
 * and Shown the grid's layout order, and the two differ. The last test builds a table without a
 * scroll view instead of using the fixture.
 */
#include "game/services/ui/BaseScrollView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/testing/TestEngine.h"
#include "platform/testing/UITestScreen.h"
#include "platform/ui/FadeTween.h"
#include "platform/ui/CellGrid.h"
#include "platform/ui/ScrollListBar.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/CellTable.h"

using namespace platform;
using platform::testing::TestEngine;
using platform::testing::UITestScreen;

namespace {

// Frames of 0.05 s, so that the 0.3 s fade takes six.
EngineOptions FrameOptions() {
    EngineOptions options;
    options.fixedStep = 0.05;
    return options;
}

// A vertical list in a 300 x 300 clipped view with a vertical scroll bar; entries are 280 x 90 sprites in
// cells 100 high, made from a hidden template.
struct List {
    // Declared first, so that it exists before the screen and the scene objects are made and is
    // destroyed after the other members.
    TestEngine engine{FrameOptions()};
    UITestScreen screen;
    SceneObject* viewObject = nullptr;
    WidgetPanel* panel = nullptr;
    ScrollList* scroll = nullptr;
    ScrollListBar* bar = nullptr;
    CellGrid* grid = nullptr;
    BaseScrollView* view = nullptr;
    std::shared_ptr<SceneObject> prefab;

    List() {
        prefab = Scenes().CreateTemplate("Entry");
        prefab->AddComponent<AtlasImage>()->SetDimensions(280, 90);
        prefab->AddComponent<BaseScrollViewObject>();
        // The template stays hidden; the merge test checks that a listed entry is active all the
        // same.
        prefab->SetActive(false);

        // The batch stays open until the constructor ends, when the handles and settings assigned
        // below are all in place.
        SceneManager::WakeBatch batch(Scenes());
        viewObject = UITestScreen::Panel(screen.root, "List", 1);
        panel = viewObject->GetComponent<WidgetPanel>();
        panel->clipping = UIClipping::SoftClip;
        panel->SetBaseClipRegion({0, 0, 300, 300});
        scroll = viewObject->AddComponent<ScrollList>();
        scroll->movement = ScrollList::Movement::Vertical;
        SceneObject* gridObject = Scenes().CreateObject("Grid", viewObject);
        // An entry is 90 high, so the first one, centred on 105, reaches up to 150, the upper edge
        // of a 300 high view centred on 0.
        gridObject->GetTransform().SetLocalPosition({0, 105, 0});
        grid = gridObject->AddComponent<CellGrid>();
        grid->arrangement = CellGrid::Arrangement::Vertical;
        grid->cellWidth = 300;
        grid->cellHeight = 100;

        SceneObject* barObject = Scenes().CreateObject("Bar", screen.root);
        barObject->GetTransform().SetLocalPosition({200, 0, 0});
        AtlasImage* back = barObject->AddComponent<AtlasImage>();
        back->SetDimensions(20, 300);
        AtlasImage* handle = UITestScreen::Sprite(barObject, "Handle", 1, {20, 300});
        bar = barObject->AddComponent<ScrollListBar>();
        bar->backgroundWidget = back->HandleOf<WidgetBase>();
        bar->foregroundWidget = handle->HandleOf<WidgetBase>();
        bar->fillDirection = ValueBar::FillDirection::TopToBottom;
        bar->SetValue(0);
        scroll->verticalScrollBar = bar->HandleOf<ValueBar>();

        // The view has an object of its own beside the list, so a test can switch it off while the
        // panel stays active.
        view = Scenes().CreateObject("View", screen.root)->AddComponent<BaseScrollView>();
        view->ScrollView = scroll->HandleOf<ScrollList>();
        view->Grid = grid->HandleOf<UILayout>();
        view->ObjectPrefab = prefab->GetComponent<BaseScrollViewObject>()->HandleOf<BaseScrollViewObject>();
    }

    // The entry is named but not yet listed: the caller still has to pass it to MergeUpdate or
    // AddObject.
    BaseScrollViewObject* Make(const std::string& uid) {
        BaseScrollViewObject* entry = view->CreateObject();
        entry->SetupUID(uid);
        return entry;
    }
    // Merges new entries with these uids and lets the refresh finish.
    std::vector<BaseScrollViewObject*> Fill(const std::vector<std::string>& uids, int toTop = 0) {
        // Filled in the order of the uids, so a test can pick the entry for uids[i] as made[i].
        std::vector<BaseScrollViewObject*> made;
        for (const auto& uid : uids)
            made.push_back(Make(uid));
        view->MergeUpdate(made, toTop);
        Settle();
        return made;
    }
    // Ten frames are 0.5 s: one hidden frame for the layout and six of fading leave three to
    // spare.
    void Settle() { engine->StepFrames(10); }
    std::vector<std::string> Listed() const {
        std::vector<std::string> uids;
        // A listed entry whose object has been destroyed shows up as "(gone)", so it fails a
        // comparison instead of being read.
        for (const auto& e : view->GetObjects())
            uids.push_back(e ? e->uid : "(gone)");
        return uids;
    }
    // The grid's children in layout order; unless a test sets another sort, higher numbers come
    // first.
    std::vector<std::string> Shown() const {
        std::vector<std::string> names;
        for (SceneObject* o : grid->GetChildList())
            names.push_back(o->Name());
        return names;
    }
    // The list scrolls by moving the panel itself: y is 0 at the top and grows as lower entries
    // come into view.
    float Scrolled() const { return viewObject->GetTransform().LocalPosition().y; }
};

}  // namespace

TEST(BaseScrollView, MergeReplacesOnlyEntriesWhoseUidComesAgain) {
    List l;
    auto first = l.Fill({"1", "2", "10"});
    EXPECT_EQ(l.Listed(), (std::vector<std::string>{"1", "2", "10"}));
    // Names are compared as numbers: in descending text order "2" would come before "10".
    EXPECT_EQ(l.Shown(), (std::vector<std::string>{"10", "2", "1"}));
    EXPECT_EQ(first[0]->BaseScrollView.Get(), l.view);
    EXPECT_TRUE(first[0]->Object().ActiveSelf());

    auto again = l.Fill({"2", "5"});
    // The old "2" leaves its place and the new one goes to the end, so 1, 2, 10 becomes 1, 10 and
    // then 2, 5.
    EXPECT_EQ(l.Listed(), (std::vector<std::string>{"1", "10", "2", "5"}));
    EXPECT_EQ(l.view->GetObject("2"), again[0]);
    EXPECT_EQ(l.view->GetObject("1"), first[0]);  // untouched
    // An index counts in list order, not layout order: place 1 now holds "10", the third entry
    // made.
    EXPECT_EQ(l.view->GetObject(1), first[2]);
    EXPECT_EQ(l.Shown(), (std::vector<std::string>{"10", "5", "2", "1"}));
    EXPECT_EQ(l.grid->Object().Children().size(), 4u);  // the old "2" is gone from the scene

    // An empty merge changes nothing but still refreshes.
    l.view->MergeUpdate({}, 0);
    EXPECT_EQ(l.panel->Alpha(), 0);
    l.Settle();
    EXPECT_EQ(l.Listed().size(), 4u);

    // An entry passed again by mistake stays listed and alive.
    BaseScrollViewObject* five = l.view->GetObject("5");
    l.view->MergeUpdate({five}, 0);
    l.Settle();
    EXPECT_EQ(l.view->GetObject("5"), five);
    // "5" was last already, so this order holds whether it kept its place or was taken out and
    // appended again.
    EXPECT_EQ(l.Listed(), (std::vector<std::string>{"1", "10", "2", "5"}));
}

TEST(BaseScrollView, RemovalsByUid) {
    List l;
    l.Fill({"1", "2", "3", "4"});

    // A missing uid removes nothing and does not refresh.
    EXPECT_FALSE(l.view->RemoveList({"2", "9"}));
    EXPECT_FALSE(l.view->Remove("9"));
    EXPECT_EQ(l.panel->Alpha(), 1);
    // Still four: "2" is listed but stays as well, because "9" in the same call was not found.
    EXPECT_EQ(l.Listed().size(), 4u);

    EXPECT_TRUE(l.view->RemoveList({"3", "1"}));
    EXPECT_EQ(l.panel->Alpha(), 0);
    // Without this wait the panel would still be at 0 from this refresh, and the alpha check after
    // the empty removal would prove nothing.
    l.Settle();
    EXPECT_EQ(l.Listed(), (std::vector<std::string>{"2", "4"}));
    // An empty list has no missing uid, so it counts as a success and starts a refresh.
    EXPECT_TRUE(l.view->RemoveList({}));
    EXPECT_EQ(l.panel->Alpha(), 0);
    l.Settle();

    EXPECT_TRUE(l.view->Remove("4"));
    l.Settle();
    EXPECT_EQ(l.Listed(), (std::vector<std::string>{"2"}));

    auto keep = l.Fill({"6", "7"});
    // The argument names what stays: both "6" from the same fill and the older "2" go.
    l.view->RemoveOld({keep[1]}, 0);
    l.Settle();
    EXPECT_EQ(l.Listed(), (std::vector<std::string>{"7"}));

    l.view->Clear();
    l.Settle();
    EXPECT_TRUE(l.Listed().empty());
    EXPECT_EQ(l.view->GetLastObject(), nullptr);
    EXPECT_EQ(l.view->GetObject(0), nullptr);
    // The entries' objects have left the grid too, not just the view's list.
    EXPECT_EQ(l.grid->Object().Children().size(), 0u);
}

TEST(BaseScrollView, LookupsAndEntriesDestroyedByOtherCode) {
    List l;
    auto made = l.Fill({"a", "b"});
    // Two entries take places 0 and 1; the numbers just outside that range give null.
    EXPECT_EQ(l.view->GetObject(2), nullptr);
    EXPECT_EQ(l.view->GetObject(-1), nullptr);
    EXPECT_EQ(l.view->GetObject("A"), nullptr);  // case-sensitive
    EXPECT_EQ(l.view->GetLastObject(), made[1]);

    // Destroyed without telling the view: after the next merge the entry has to be out of the
    // list, not shown as "(gone)".
    Scenes().Destroy(&made[0]->Object());
    l.Settle();
    l.view->MergeUpdate({}, 0);
    EXPECT_EQ(l.Listed(), (std::vector<std::string>{"b"}));

    // Added directly, an entry whose uid is listed is activated but not listed twice.
    BaseScrollViewObject* twin = l.Make("b");
    l.view->AddObject(twin);
    EXPECT_TRUE(twin->Object().ActiveSelf());
    EXPECT_EQ(l.Listed(), (std::vector<std::string>{"b"}));
}

TEST(BaseScrollView, NumericNameComparisons) {
    struct Case {
        const char* a;
        const char* b;
        int desc;  // sign of SortByNumericNameDesc(a, b)
    };
    // A positive result puts a after b, so in descending order "1" goes after "2". "007" and "7"
    // are equal because their values are compared, not their text.
    const Case cases[] = {
        {"1", "2", 1},  {"10", "2", -1}, {"007", "7", 0}, {"-3", "3", 1},
        {"b", "a", -1}, {"a", "a", 0},   {"10", "9x", 1},  // not both numbers: text, "10" < "9x"
    };
    TestEngine engine;
    for (const Case& c : cases) {
        SceneObject* a = Scenes().CreateObject(c.a);
        SceneObject* b = Scenes().CreateObject(c.b);
        // The comparisons promise a sign, not a size, so results are cut to -1, 0 or 1 first.
        auto sign = [](int v) { return (v > 0) - (v < 0); };
        EXPECT_EQ(sign(BaseScrollView::SortByNumericNameDesc(*a, *b)), c.desc) << c.a << " " << c.b;
        EXPECT_EQ(sign(BaseScrollView::SortByNumericNameAscending(*a, *b)), -c.desc) << c.a << " " << c.b;
    }

    List l;
    // Set before the entries come, so that their first refresh already uses it.
    l.view->SetSort(&BaseScrollView::SortByNumericNameAscending);
    l.Fill({"10", "1", "2"});
    EXPECT_EQ(l.Shown(), (std::vector<std::string>{"1", "2", "10"}));
}

TEST(BaseScrollView, RefreshHidesForOneFrameAndFadesBackToTheFirstRecordedAlpha) {
    List l;
    // Set before the first refresh, which records it as the alpha to return to.
    l.panel->SetAlpha(0.8f);
    BaseScrollViewObject* one = l.Make("1");
    l.view->MergeUpdate({l.Make("2"), one}, 0);
    EXPECT_EQ(l.panel->Alpha(), 0);
    EXPECT_FLOAT_EQ(l.view->refreshAlpha, 0.8f);
    // Layout has not run yet. Once it has, "1" sorts after "2" and takes the second cell, one cell
    // height down at -100.
    EXPECT_EQ(one->GetTransform().LocalPosition().y, 0);
    l.engine->Step();  // laid out in the next frame, still hidden
    EXPECT_EQ(one->GetTransform().LocalPosition().y, -100);
    EXPECT_EQ(l.panel->Alpha(), 0);
    auto* fade = l.viewObject->GetComponent<FadeTween>();
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->duration, 0.3f);
    l.engine->StepFrames(3);  // halfway through the 0.3 s fade
    // Half of the way from 0 to 0.8.
    EXPECT_NEAR(l.panel->Alpha(), 0.4f, 1e-4);
    l.engine->StepFrames(3);
    EXPECT_FLOAT_EQ(l.panel->Alpha(), 0.8f);

    // Later refreshes go back to the recorded alpha, whatever the panel shows meanwhile.
    l.panel->SetAlpha(0.5f);
    l.view->Refresh(0);
    l.Settle();
    EXPECT_FLOAT_EQ(l.panel->Alpha(), 0.8f);
    // The second refresh used the tween that was already there.
    EXPECT_EQ(l.viewObject->GetComponents<FadeTween>().size(), 1u);

    // An inactive view does not refresh at all.
    l.view->Object().SetActive(false);
    l.view->Refresh(0);
    // No frame needs to pass: a refresh sets the alpha to 0 at once, so an unchanged value shows
    // that none began.
    EXPECT_FLOAT_EQ(l.panel->Alpha(), 0.8f);
}

TEST(BaseScrollView, ToTopKeepsOrResetsTheScrollPosition) {
    List l;
    std::vector<std::string> uids;
    for (int i = 0; i < 10; ++i)
        uids.push_back(std::to_string(i));
    // Ten entries span 9 x 100 + 90 = 990, so 690 lie outside the 300 high view and halfway is at
    // 345.
    l.Fill(uids);
    l.scroll->SetDragAmount(0, 0.5f, true);
    ASSERT_FLOAT_EQ(l.bar->Value(), 0.5f);

    l.Fill({"10"}, 2);  // content grows to 1090: the bar's value holds, the view moves with it
    EXPECT_FLOAT_EQ(l.bar->Value(), 0.5f);
    // With eleven entries halfway is (1090 - 300) / 2 = 395, so the panel moved 50 to keep the
    // bar's value.
    EXPECT_NEAR(l.Scrolled(), 395, 1e-3);

    // Zero leaves the panel where it is.
    l.view->Refresh(0);
    l.Settle();
    EXPECT_NEAR(l.Scrolled(), 395, 1e-3);

    // One goes back to the top of the list.
    l.view->Refresh(1);
    l.Settle();
    EXPECT_NEAR(l.Scrolled(), 0, 1e-3);

    // A centred pivot centres the list on that axis whatever the bar shows.
    l.scroll->contentPivot = UIPivot::Center;
    // Set away from the middle, so that a bar value merely kept by the refresh would show as 0.2.
    l.scroll->SetDragAmount(0, 0.2f, true);
    l.view->Refresh(2);
    l.Settle();
    EXPECT_FLOAT_EQ(l.bar->Value(), 0.5f);
}

TEST(BaseScrollViewTable, WithoutAScrollViewARefreshOnlyLaysOutTheTable) {
    TestEngine engine{FrameOptions()};
    UITestScreen screen;
    std::shared_ptr<SceneObject> prefab = Scenes().CreateTemplate("Row");
    prefab->AddComponent<AtlasImage>()->SetDimensions(100, 40);
    prefab->AddComponent<BaseScrollViewObject>();
    prefab->SetActive(false);

    SceneObject* tableObject = nullptr;
    CellTable* table = nullptr;
    BaseScrollView* view = nullptr;
    {
        // The inner scope closes the batch once both handles are set, before entries are made.
        SceneManager::WakeBatch batch(Scenes());
        tableObject = Scenes().CreateObject("Table", screen.root);
        table = tableObject->AddComponent<CellTable>();
        view = tableObject->AddComponent<BaseScrollView>();
        view->Grid = table->HandleOf<UILayout>();
        view->ObjectPrefab = prefab->GetComponent<BaseScrollViewObject>()->HandleOf<BaseScrollViewObject>();
    }

    std::vector<BaseScrollViewObject*> rows;
    for (const char* uid : {"3", "12"}) {
        rows.push_back(view->CreateObject());
        rows.back()->SetupUID(uid);
    }
    // Asks for a return to the top, which means nothing here because there is no scroll position.
    view->MergeUpdate(rows, 1);
    engine->StepFrames(2);
    std::vector<std::string> order;
    for (SceneObject* o : table->GetChildList())
        order.push_back(o->Name());
    EXPECT_EQ(order, (std::vector<std::string>{"12", "3"}));
    // "12" was made second but sorts first, so the table puts it to the left of "3".
    EXPECT_LT(rows[1]->GetTransform().LocalPosition().x, rows[0]->GetTransform().LocalPosition().x);
    EXPECT_EQ(tableObject->GetComponent<FadeTween>(), nullptr);
}
