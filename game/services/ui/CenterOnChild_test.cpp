/*
 * Runs both centring components on the same five-entry carousel. The callbacks write to reported
 * and finished; a test shifts the content or drags on the pad, lets the spring settle and compares
 * the panel's position and the centred entry. UIFocusOnChild already centres when it starts, while
 * UICenterOnChildLite does nothing until its first Recenter, so their tests begin from different
 * states.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/services/ui/UICenterOnChildLite.h"
#include "game/services/ui/UIFocusOnChild.h"
#include "platform/testing/TestEngine.h"
#include "platform/testing/UITestScreen.h"
#include "platform/ui/UIDriver.h"
#include "platform/ui/TouchHandlers.h"
#include "platform/ui/ScrollList.h"
#include "platform/ui/ListSpring.h"
#include "platform/ui/WrapAroundList.h"

using namespace platform;
using platform::testing::TestEngine;
using platform::testing::UITestScreen;

namespace {

// Five 100 x 80 entries at x = 0, 100, ... 400 in a 300 x 100 clipped view at the screen's centre,
// scrolling horizontally; content 500 wide. A pad below the list recentres when a finger lifts off it,
// so Recenter runs while the UI handles that touch.
template <typename Centering>
struct Carousel {
    TestEngine engine;
    UITestScreen screen;
    // Built from the engine, so it has to stay declared after it.
    UIDriver driver{*engine};
    SceneObject* view = nullptr;
    SceneObject* container = nullptr;
    ScrollList* scroll = nullptr;
    Centering* centering = nullptr;
    std::vector<SceneObject*> entries;
    std::vector<SceneObject*> reported;
    int finished = 0;

    explicit Carousel(ScrollList::Movement movement = ScrollList::Movement::Horizontal) {
        view = UITestScreen::Panel(screen.root, "List", 1);
        auto* panel = view->GetComponent<WidgetPanel>();
        panel->clipping = UIClipping::SoftClip;
        panel->SetBaseClipRegion({0, 0, 300, 100});
        scroll = view->AddComponent<ScrollList>();
        scroll->movement = movement;
        scroll->restrictWithinPanel = false;
        container = Scenes().CreateObject("Items", view);
        for (int i = 0; i < 5; ++i)
            entries.push_back(
                &UITestScreen::Sprite(container, "Item" + std::to_string(i), 1, {100, 80}, {100.0f * i, 0})
                     ->Object());
        centering = container->AddComponent<Centering>();
        centering->onCenter = [this](SceneObject* o) { reported.push_back(o); };
        centering->onFinished = [this] { ++finished; };

        // The pad covers y -500 to -300, clear of the 100 high list, so a drag on it does not
        // scroll the content.
        AtlasImage* pad = UITestScreen::Sprite(screen.root, "Pad", 1, {600, 200}, {0, -400});
        pad->Object().AddComponent<UICollider>();
        TouchHandlers::Get(pad->Object())->onPress.Add([this](SceneObject&, bool down) {
            if (!down) centering->Recenter();
        });
        // Components start in this frame. The callbacks are already set, so a centring done on
        // start is recorded too.
        engine->Step();
    }

    float PanelX() const { return view->GetTransform().LocalPosition().x; }
    float PanelY() const { return view->GetTransform().LocalPosition().y; }
    // Time enough for the spring to come to rest within the tolerances used below.
    void Settle() { engine->StepSeconds(5); }
    // A finger dragged across the pad by dx screen pixels, lifted there.
    void DragPad(float dx) {
        driver.Press(UITestScreen::Screen({0, -400}));
        driver.MoveTo(UITestScreen::Screen({dx, -400}));
        driver.Release();
    }
};

}  // namespace

TEST(UIFocusOnChild, StartsCentredAndSpringsTheNearestActiveEntryOntoPanelCenter) {
    Carousel<UIFocusOnChild> c;
    ASSERT_EQ(c.reported.size(), 1u);
    EXPECT_EQ(c.reported[0], c.entries[0]);

    c.scroll->MoveRelative({-180, 0, 0});  // entries at world x -180, -80, 20, 120, 220
    c.entries[2]->SetActive(false);        // the nearest is inactive: the next nearest wins
    c.centering->panelCenter = {30, 0, 0};
    // Drops any arrival counted for the centring on start, so that the 1 expected below belongs to
    // this Recenter.
    c.finished = 0;
    c.centering->Recenter();
    // Measured from 30, the entry at 120 is 90 away and the one at -80 is 110 away.
    EXPECT_EQ(c.centering->centeredObject(), c.entries[3]);
    c.Settle();
    EXPECT_NEAR(c.entries[3]->GetTransform().Position().x, 30, 0.2f);
    EXPECT_NEAR(c.PanelY(), 0, 1e-4f);
    EXPECT_EQ(c.finished, 1);
}

TEST(UIFocusOnChild, MomentumMovesThePickingPointTheWayTheContentStillGoes) {
    Carousel<UIFocusOnChild> c;
    c.scroll->MoveRelative({-180, 0, 0});
    c.scroll->SetCurrentMomentum({-2000, 0, 0});  // would carry the content about 78 further left
    c.centering->Recenter();
    // At rest entry 2, at 20, would win. Judged from about 78 it is 58 away, and entry 3, at 120,
    // is 42 away.
    EXPECT_EQ(c.reported.back(), c.entries[3]);
}

TEST(UIFocusOnChild, WithoutActiveEntriesNothingMovesAndNoneIsReported) {
    Carousel<UIFocusOnChild> c;
    for (SceneObject* e : c.entries)
        e->SetActive(false);
    // The spring left from the centring on start could pull the panel while settling and hide
    // whether Recenter moved it.
    c.view->GetComponent<ListSpring>()->SetEnabled(false);
    c.scroll->MoveRelative({-50, 0, 0});
    c.centering->Recenter();
    EXPECT_EQ(c.reported.back(), nullptr);
    EXPECT_EQ(c.centering->centeredObject(), nullptr);
    c.Settle();
    EXPECT_FLOAT_EQ(c.PanelX(), -50);
}

TEST(UIFocusOnChild, WithoutAScrollViewWarnsAndSwitchesItselfOff) {
    TestEngine engine;
    UITestScreen screen;
    SceneObject* container = Scenes().CreateObject("Items", screen.root);
    UITestScreen::Sprite(container, "Item", 1, {100, 80});
    auto* focus = container->AddComponent<UIFocusOnChild>();
    // The component looks for its scroll view as it starts, in this frame.
    engine->Step();
    EXPECT_TRUE(engine.Log().Contains(
        LogLevel::Warning, "UIFocusOnChild requires ScrollList on a parent object in order to work"));
    EXPECT_FALSE(focus->Enabled());
}

TEST(UIFocusOnChild, AVerticalListNeverMovesThePanelAlongX) {
    Carousel<UIFocusOnChild> c(ScrollList::Movement::Vertical);
    c.entries[3]->GetTransform().SetLocalPosition({300, -50, 0});
    c.centering->CenterOn(&c.entries[3]->GetTransform());
    c.Settle();
    EXPECT_FLOAT_EQ(c.PanelX(), 0);
    // The entry lies 50 below the centre, so the panel rises by 50; the entry's x of 300 is
    // ignored.
    EXPECT_NEAR(c.PanelY(), 50, 0.2f);
}

TEST(UIFocusOnChild, ADragPastTheThresholdTurnsOnePageWrappingOnlyWithTheWrapComponent) {
    // A positive drag goes to the right and turns back, a negative one turns forward: from entry
    // 2, 41 leads to 1 and -41 to 3. Entries 0 and 4 are the ends, where the result depends on
    // wraps.
    struct Case {
        int startOn;
        float drag;
        bool wraps;
        int expected;
    } cases[] = {
        {0, 40, false, 0},  // exactly the threshold keeps the entry
        {2, 40, false, 2}, {2, 41, false, 1},  {2, -41, false, 3}, {0, 41, false, 0},
        {0, 41, true, 4},  {4, -41, false, 4}, {4, -41, true, 0},  {2, 20, false, 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.startOn) + " drag " + std::to_string(k.drag));
        Carousel<UIFocusOnChild> c;
        if (k.wraps) c.container->AddComponent<WrapAroundList>();
        // Given as -40 to show that the sign is dropped.
        c.centering->SetNextPageThreshold(-40);
        EXPECT_FLOAT_EQ(c.centering->NextPageThreshold(), 40);
        c.centering->CenterOn(&c.entries[k.startOn]->GetTransform());
        // Paging needs the starting entry to be both the centred one and the nearest, so the
        // spring has to arrive before the drag.
        c.Settle();
        c.DragPad(k.drag);
        EXPECT_EQ(c.centering->centeredObject(), c.entries[k.expected]);
    }
}

TEST(UIFocusOnChild, NoPagingWhileTheNearestIsNotTheCentredEntry) {
    Carousel<UIFocusOnChild> c;
    c.centering->SetNextPageThreshold(40);
    c.scroll->MoveRelative({-200, 0, 0});  // entry 2 is nearest, entry 0 still the centred one
    c.DragPad(-100);
    // The drag of -100 is well past the threshold and would have turned from 2 on to 3.
    EXPECT_EQ(c.centering->centeredObject(), c.entries[2]);
}

TEST(UICenterOnChildLite, CenterOnBeforeAnyRecenterDoesNothing) {
    Carousel<UICenterOnChildLite> c;
    // No scroll view has been looked up yet, so the call ends before any callback or spring.
    c.centering->CenterOn(&c.entries[3]->GetTransform());
    EXPECT_TRUE(c.reported.empty());
    EXPECT_EQ(c.view->GetComponent<ListSpring>(), nullptr);
}

TEST(UICenterOnChildLite, MeasuresTheLimitOnceAndClampsTheEntryPositionToIt) {
    Carousel<UICenterOnChildLite> c;
    c.centering->Recenter();
    EXPECT_EQ(c.reported.back(), c.entries[0]);
    EXPECT_FLOAT_EQ(c.centering->limit.x, 100);            // (500 - 300) / 2
    c.centering->CenterOn(&c.entries[3]->GetTransform());  // at 300, counted as at 100
    c.Settle();
    // Entry 3 is treated as being at 100, so the panel moves by 100 and not by 300.
    EXPECT_NEAR(c.PanelX(), -100, 0.2f);
    // The clamp limits the movement, not the choice: entry 3 counts as centred though it rests 200
    // from the middle.
    EXPECT_EQ(c.centering->centeredObject(), c.entries[3]);

    c.entries[4]->GetTransform().SetLocalPosition({1000, 0, 0});  // the limit is kept, not measured again
    c.centering->CenterOn(&c.entries[4]->GetTransform());
    c.Settle();
    // Measured again, content from -50 to 1050 would give a limit of (1100 - 300) / 2 = 400 and
    // let the panel go further.
    EXPECT_NEAR(c.PanelX(), -100, 0.2f);
}

TEST(UICenterOnChildLite, ContentThatFitsTheViewIsNeverMovedAlongThatAxis) {
    Carousel<UICenterOnChildLite> c;
    for (int i = 1; i < 5; ++i)
        c.entries[i]->SetActive(false);
    // Makes the view measure its content again; bounds kept from before would still be 500 wide.
    c.scroll->InvalidateBounds();
    c.centering->Recenter();  // 100 wide in a 300 wide view
    // 100 - 300 is negative, and the limit stops at 0 instead of following it.
    EXPECT_EQ(c.centering->limit, (Vector2{0, 0}));
    c.entries[0]->GetTransform().SetLocalPosition({50, 0, 0});
    c.centering->CenterOn(&c.entries[0]->GetTransform());
    c.Settle();
    // With a limit of 0 the entry at 50 is treated as being at 0, which leaves no offset to move
    // by.
    EXPECT_NEAR(c.PanelX(), 0, 1e-3f);
}
