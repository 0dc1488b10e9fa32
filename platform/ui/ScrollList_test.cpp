/*
 * Drives a list, its panel and its scroll bar with a simulated finger and checks the view object's
 * position, the panel's clip offset and the bar's value against one another. Each test builds its
 * own List, whose constructor lays out the scene and ends with one engine step. Waits let momentum
 * and springs run before the final positions are checked.
 */
#include "platform/ui/ScrollList.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/testing/TestEngine.h"
#include "platform/ui/ScrollListDrag.h"
#include "platform/ui/UIDriver.h"
#include "platform/ui/CellGrid.h"
#include "platform/ui/ScrollListBar.h"
#include "platform/ui/ListSpring.h"
#include "platform/testing/UITestScreen.h"

using namespace platform;
using platform::testing::TestEngine;
using platform::testing::UITestScreen;

namespace {

// A vertical list of ten 280 x 90 items, 100 apart, in a 300 x 300 clipped view at the screen's centre.
// The first item's top is at the view's top; the content is 990 high, so it scrolls by 690.
struct List {
    TestEngine engine;
    UITestScreen screen;
    UIDriver driver{*engine};
    SceneObject* view = nullptr;
    WidgetPanel* panel = nullptr;
    ScrollList* scroll = nullptr;
    ScrollListBar* bar = nullptr;

    List() {
        view = UITestScreen::Panel(screen.root, "List", 1);
        panel = view->GetComponent<WidgetPanel>();
        panel->clipping = UIClipping::SoftClip;
        panel->SetBaseClipRegion({0, 0, 300, 300});
        scroll = view->AddComponent<ScrollList>();
        scroll->movement = ScrollList::Movement::Vertical;
        SceneObject* grid = Scenes().CreateObject("Grid", view);
        // Item0 is centred at 105 and is 90 high, so its top is 105 + 45 = 150, the view's top
        // edge. Item i is centred at 105 - 100i.
        grid->GetTransform().SetLocalPosition({0, 105, 0});
        auto* g = grid->AddComponent<CellGrid>();
        g->arrangement = CellGrid::Arrangement::Vertical;
        g->cellWidth = 300;
        g->cellHeight = 100;
        for (int i = 0; i < 10; ++i) {
            AtlasImage* item = UITestScreen::Sprite(grid, "Item" + std::to_string(i), 0, {280, 90});
            item->Object().AddComponent<UICollider>();
            item->Object().AddComponent<ScrollListDrag>();
            UITestScreen::Label(&item->Object(), "Label", "item " + std::to_string(i), 1)
                ->SetDimensions(200, 40);
        }
        g->Reposition();

        SceneObject* barObject = Scenes().CreateObject("Bar", screen.root);
        barObject->GetTransform().SetLocalPosition({200, 0, 0});
        AtlasImage* back = barObject->AddComponent<AtlasImage>();
        back->SetDimensions(20, 300);
        barObject->AddComponent<UICollider>();
        AtlasImage* handle = UITestScreen::Sprite(barObject, "Handle", 1, {20, 300});
        bar = barObject->AddComponent<ScrollListBar>();
        bar->backgroundWidget = back->HandleOf<WidgetBase>();
        bar->foregroundWidget = handle->HandleOf<WidgetBase>();
        bar->fillDirection = ValueBar::FillDirection::TopToBottom;
        bar->SetValue(0);
        // Has to be set before the engine step below, since the scroll view listens to its bars
        // from its start on.
        scroll->verticalScrollBar = bar->HandleOf<ValueBar>();
        engine->Step();
    }

    // The view object starts at y 0, so its local y is the distance scrolled, positive towards the
    // end of the list.
    float Scrolled() const { return view->GetTransform().LocalPosition().y; }
};

}  // namespace

TEST(ScrollList, ADragMovesTheContentAlongItsMovementOnlyAndTheClipRegionStaysPut) {
    List l;
    EXPECT_FLOAT_EQ(l.bar->BarSize(), 300.0f / 990.0f);
    // Item1's centre is at 105 - 100 = 5, so the press lands on a collider that has a
    // ScrollListDrag.
    l.driver.Press(UITestScreen::Screen({0, 5}));
    // Five moves of 30 up make the 150 expected below; the 16 sideways in each must be dropped by
    // the vertical movement.
    for (int i = 1; i <= 5; ++i)
        l.driver.MoveTo(UITestScreen::Screen({16.0f * i, 5 + 30.0f * i}));
    EXPECT_FLOAT_EQ(l.Scrolled(), 150);
    EXPECT_FLOAT_EQ(l.view->GetTransform().LocalPosition().x, 0);
    EXPECT_EQ(l.panel->ClipOffset(), Vector2(0, -150));
    // The object went up 150 and the clip offset down 150, so the lower left corner is still at
    // -150.
    EXPECT_EQ(l.panel->WorldCorners()[0], Vector3(-150, -150, 0));
    EXPECT_TRUE(l.scroll->IsDragging());
    EXPECT_NEAR(l.bar->Value(), 150.0f / 690.0f, 1e-4);

    // Letting go leaves momentum that carries the content on, then dies away.
    int stopped = 0;
    // Hooked up after the drag, so it counts only the stop that follows the release.
    l.scroll->onStoppedMoving = [&] { ++stopped; };
    l.driver.Release();
    l.driver.Wait(3);
    EXPECT_GT(l.Scrolled(), 150);
    EXPECT_LE(l.Scrolled(), 690.01f);
    EXPECT_EQ(stopped, 1);
    EXPECT_EQ(l.scroll->CurrentMomentum(), Vector3());
    EXPECT_NEAR(l.bar->Value(), l.Scrolled() / 690.0f, 1e-3);
}

TEST(ScrollList, DragAmountPlacesTheViewWithOrWithoutTheBarsAndResetReturnsToTheStart) {
    List l;
    l.scroll->SetDragAmount(0, 1, true);
    EXPECT_FLOAT_EQ(l.Scrolled(), 690);
    EXPECT_FLOAT_EQ(l.bar->Value(), 1);
    // Half of 690 is 345; the bar keeps its old value until UpdateScrollbars is called.
    l.scroll->SetDragAmount(0, 0.5f, false);
    EXPECT_FLOAT_EQ(l.Scrolled(), 345);
    EXPECT_FLOAT_EQ(l.bar->Value(), 1);  // not told
    l.scroll->UpdateScrollbars(false);
    EXPECT_FLOAT_EQ(l.bar->Value(), 0.5f);
    l.scroll->ResetPosition();
    EXPECT_FLOAT_EQ(l.Scrolled(), 0);
    EXPECT_FLOAT_EQ(l.bar->Value(), 0);

    // A finger on the bar scrolls the view to match.
    l.driver.Tap(UITestScreen::Screen({200, -150}));
    // The bar is centred at (200, 0) and is 300 high, so the tap is at its lower end. The handle's
    // centre can't get that far, and the value is clamped to 1.
    EXPECT_FLOAT_EQ(l.bar->Value(), 1);
    EXPECT_FLOAT_EQ(l.Scrolled(), 690);
}

TEST(ScrollList, ContentDraggedPastItsEdgeSpringsBack) {
    List l;
    l.driver.Press(UITestScreen::Screen({0, 5}));
    l.driver.MoveTo(UITestScreen::Screen({0, -45}));  // down: past the top edge
    EXPECT_FLOAT_EQ(l.Scrolled(), -50);
    l.driver.MoveTo(UITestScreen::Screen({0, -95}));  // further past it at half the finger's pace
    // -50 - 50 / 2 = -75.
    EXPECT_FLOAT_EQ(l.Scrolled(), -75);
    l.driver.Release();
    auto* spring = l.view->GetComponent<ListSpring>();
    ASSERT_NE(spring, nullptr);
    EXPECT_TRUE(spring->Enabled());
    l.driver.Wait(0.1);
    // Partway back: the spring eases the content home rather than jumping.
    EXPECT_LT(l.Scrolled(), 0);
    EXPECT_GT(l.Scrolled(), -75);
    l.driver.Wait(2);
    EXPECT_NEAR(l.Scrolled(), 0, 1e-3);
    EXPECT_NEAR(l.panel->ClipOffset().y, 0, 1e-3);
    EXPECT_FALSE(spring->Enabled());
}

TEST(ScrollList, TheSpringPanelArrivesExactlyAndReportsOnce) {
    List l;
    int arrived = 0;
    ListSpring* sp = ListSpring::Begin(*l.view, {0, 200, 0}, 8);
    sp->onFinished = [&] { ++arrived; };
    l.driver.Wait(0.2);
    EXPECT_GT(l.Scrolled(), 50);
    EXPECT_LT(l.Scrolled(), 200);
    l.driver.Wait(3);
    // Exact equality: the spring must end on its target, not merely close to it.
    EXPECT_EQ(l.view->GetTransform().LocalPosition(), Vector3(0, 200, 0));
    EXPECT_NEAR(l.panel->ClipOffset().y, -200, 1e-3);
    // The wait runs well past the arrival, so a repeated report would show here.
    EXPECT_EQ(arrived, 1);
}

TEST(ScrollList, ItemsOutsideTheClipRegionTakeNoTouchesAndAreNotShown) {
    List l;
    Vector2 at = UITestScreen::Screen({0, 5});
    EXPECT_EQ(l.driver.HitAt(at), l.driver.Find("UI Root/List/Grid/Item1"));
    EXPECT_EQ(l.driver.HitAt(UITestScreen::Screen({0, -395})), nullptr);  // Item5, clipped
    EXPECT_FALSE(l.driver.Dump().ShowsText("item 5"));
    l.scroll->SetDragAmount(0, 400.0f / 690.0f, true);
    EXPECT_EQ(l.driver.HitAt(at), l.driver.Find("UI Root/List/Grid/Item5"));
    auto texts = l.driver.Dump().Texts();
    // Items 4, 5 and 6 are now centred at 105, 5 and -95. Item3's lower edge is at 160 and Item7's
    // label at -195, both outside the view's -150 to 150.
    EXPECT_EQ(texts, (std::vector<std::string>{"item 4", "item 5", "item 6"}));
}
