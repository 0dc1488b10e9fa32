/*
 * Drives touches through a whole test UI and checks which object receives which messages, in what
 * order. Fixture supplies the engine, screen and driver, and its Box() makes a touchable sprite
 * with a TouchProbe that logs what reaches it. The driver's taps, drags and waits stand in for a
 * finger, after which a test compares the probe's log or a handler's calls. The last test needs no
 * touches and checks the conversion between screen and world points alone.
 */
#include "platform/ui/WidgetCamera.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/TestEngine.h"
#include "platform/ui/UIDriver.h"
#include "platform/ui/TouchHandlers.h"
#include "platform/testing/UITestScreen.h"

using namespace platform;
using platform::testing::TestEngine;
using platform::testing::UITestScreen;

namespace {

// Records the touch notifications its object receives.
class TouchProbe : public Component {
public:
    std::vector<std::string> seen;
    // Kept apart from the log, so the expected message lists do not depend on how many steps a
    // drag takes.
    std::vector<Vector2> drags;
    bool refuseClick = false;

    // Ties each message name the camera sends to a method here, which is how the probe gets
    // called.
    static void DeclareOperations(OperationTable& ops) {
        ops.Add("OnPress", &TouchProbe::OnPress);
        ops.Add("OnClick", &TouchProbe::OnClick);
        ops.Add("OnLongPress", &TouchProbe::OnLongPress);
        ops.Add("OnDrag", &TouchProbe::OnDrag);
        ops.Add("OnDragStart", &TouchProbe::OnDragStart);
        ops.Add("OnDragEnd", &TouchProbe::OnDragEnd);
    }
    void OnPress(bool down) {
        seen.push_back(down ? "press" : "release");
        ASSERT_NE(WidgetCamera::CurrentTouch(), nullptr);
        // Turning clicks off during the press also rules out a long press, since ProcessInput()
        // passes over touches set to None.
        if (down && refuseClick) WidgetCamera::CurrentTouch()->clickNotification = UIClickNotification::None;
    }
    void OnClick() { seen.push_back("click"); }
    void OnLongPress() { seen.push_back("long"); }
    void OnDrag(Vector2 d) { drags.push_back(d); }
    void OnDragStart() { seen.push_back("dragstart"); }
    void OnDragEnd() { seen.push_back("dragend"); }
};

struct Fixture {
    // Declared first, so the engine exists before the screen and driver are built and outlives
    // both.
    TestEngine engine;
    UITestScreen screen;
    UIDriver driver{*engine};

    // A box with a collider and a probe in its own panel.
    TouchProbe* Box(const std::string& name, int panelDepth, int widgetDepth, Vector2 at = {}) {
        // A panel for each box lets a test set panel depth and widget depth independently.
        SceneObject* panel = UITestScreen::Panel(screen.root, name + " Panel", panelDepth);
        AtlasImage* s = UITestScreen::Sprite(panel, name, widgetDepth, {200, 200}, at);
        s->Object().AddComponent<UICollider>();
        return s->Object().AddComponent<TouchProbe>();
    }
};

int Clicks(const TouchProbe* p) {
    return static_cast<int>(std::count(p->seen.begin(), p->seen.end(), "click"));
}

}  // namespace

TEST(WidgetCamera, ATapOverlappingBoxesLandsOnTheHigherPanelThenTheHigherWidget) {
    struct Case {
        int panelA, widgetA, panelB, widgetB;
        bool expectA;
    };
    const Case cases[] = {
        {1, 0, 5, 0, false},  // B's panel is higher
        {5, 0, 1, 9, true},   // panel depth beats widget depth
        {2, 3, 2, 7, false},  // same panel depth: widget depth decides
        {2, 8, 2, 7, true},
    };
    for (const auto& c : cases) {
        Fixture f;
        TouchProbe* a = f.Box("A", c.panelA, c.widgetA);
        // B is added later and would win a full tie, so the cases where A is hit must be decided
        // by depth.
        TouchProbe* b = f.Box("B", c.panelB, c.widgetB);
        SceneObject* hit = f.driver.Tap(UITestScreen::Screen({0, 0}));
        EXPECT_EQ(hit, c.expectA ? &a->Object() : &b->Object());
        EXPECT_EQ(Clicks(a), c.expectA ? 1 : 0);
        EXPECT_EQ(Clicks(b), c.expectA ? 0 : 1);
    }
}

TEST(WidgetCamera, ADisabledColliderOrButtonLetsTheTapThrough) {
    Fixture f;
    TouchProbe* below = f.Box("Below", 1, 0);
    SceneObject* panel = UITestScreen::Panel(f.screen.root, "Top Panel", 5);
    PushButton* top = UITestScreen::Button(panel, "Top", "OK", 0, {}, {200, 200});
    int topClicks = 0;
    top->onClick.push_back(EventAction([&] { ++topClicks; }));

    EXPECT_EQ(f.driver.Tap("UI Root/Top Panel/Top"), &top->Object());
    EXPECT_EQ(topClicks, 1);

    // Disabling the button takes it out of the hit search, so the same point now reaches the box
    // on panel 1 behind it.
    top->SetIsEnabled(false);
    EXPECT_FALSE(top->IsEnabled());
    EXPECT_EQ(f.driver.Tap(UITestScreen::Screen({0, 0})), &below->Object());
    EXPECT_EQ(topClicks, 1);
    EXPECT_EQ(Clicks(below), 1);

    // The same with the collider switched off directly, and then nothing at all below.
    top->SetIsEnabled(true);
    // The button was enabled again first, so the collider alone is what stops the touch here.
    top->Object().GetComponent<UICollider>()->SetEnabled(false);
    below->Object().GetComponent<UICollider>()->SetEnabled(false);
    EXPECT_EQ(f.driver.Tap(UITestScreen::Screen({0, 0})), nullptr);
    EXPECT_EQ(topClicks, 1);
}

TEST(WidgetCamera, ALongPressFiresAtItsThresholdAndNoClickFollows) {
    Fixture f;
    TouchProbe* p = f.Box("Box", 1, 0);
    WidgetCamera* cam = WidgetCamera::Main();
    ASSERT_NE(cam, nullptr);
    ASSERT_FLOAT_EQ(cam->longPressTime, 0.5f);

    f.driver.Press(UITestScreen::Screen({0, 0}));
    // 0.45 seconds is short of the 0.5 threshold; the further 0.06 makes 0.51 and passes it.
    f.driver.Wait(0.45);
    EXPECT_EQ(p->seen, (std::vector<std::string>{"press"}));
    f.driver.Wait(0.06);
    EXPECT_EQ(p->seen, (std::vector<std::string>{"press", "long"}));
    f.driver.Wait(1.0);  // once per press
    f.driver.Release();
    EXPECT_EQ(p->seen, (std::vector<std::string>{"press", "long", "release"}));

    // A short press clicks and never long-presses.
    p->seen.clear();
    f.driver.Press(UITestScreen::Screen({0, 0}));
    f.driver.Wait(0.3);
    f.driver.Release();
    // The touch is dropped on release, so waiting past the threshold afterwards adds no long
    // press.
    f.driver.Wait(1.0);
    EXPECT_EQ(p->seen, (std::vector<std::string>{"press", "release", "click"}));
}

TEST(WidgetCamera, ATouchToldToProduceNoClickOrMovedTooFarDoesNotClick) {
    Fixture f;
    TouchProbe* p = f.Box("Box", 1, 0);
    p->refuseClick = true;
    f.driver.Tap(UITestScreen::Screen({0, 0}));
    f.driver.Wait(1.0);
    EXPECT_EQ(p->seen, (std::vector<std::string>{"press", "release"}));  // no long press either

    p->refuseClick = false;
    p->seen.clear();
    // Four steps over 100 pixels move 25 each. The total passes the click threshold of 40, so the
    // log ends without a click.
    f.driver.Drag(UITestScreen::Screen({-50, 0}), UITestScreen::Screen({50, 0}), 4);
    EXPECT_EQ(p->seen, (std::vector<std::string>{"press", "dragstart", "release", "dragend"}));
    // The step that starts the drag is reported as a drag as well, so all four steps are counted.
    ASSERT_EQ(p->drags.size(), 4u);
    EXPECT_EQ(p->drags[0], Vector2(25, 0));

    // Within the click threshold a small drag still clicks.
    p->seen.clear();
    // Two pixels start a drag, because the drag threshold is 0, but stay far below 40, so the
    // release clicks as well.
    f.driver.Drag(UITestScreen::Screen({0, 0}), UITestScreen::Screen({2, 0}), 2);
    EXPECT_EQ(Clicks(p), 1);
}

TEST(WidgetCamera, TheCurrentTouchDescribesTheTouchOnlyWhileItIsHandled) {
    Fixture f;
    SceneObject* box = &f.Box("Box", 1, 0)->Object();
    // Starts at a value the drag cannot produce, so a handler that never ran would fail the check
    // below.
    Vector2 seenTotal{-1, -1};
    bool seenInside = false;
    TouchHandlers::Get(*box)->onDrag.Add([&](SceneObject&, Vector2) {
        seenInside = WidgetCamera::IsProcessingTouch();
        seenTotal = WidgetCamera::CurrentTouch()->totalDelta;
    });
    f.driver.Press(UITestScreen::Screen({0, 0}));
    f.driver.MoveTo(UITestScreen::Screen({10, 5}));
    EXPECT_TRUE(seenInside);
    EXPECT_EQ(seenTotal, Vector2(10, 5));
    // The finger is still down here; the touch is exposed only while its messages are being
    // delivered, whereas the last position stays readable.
    EXPECT_FALSE(WidgetCamera::IsProcessingTouch());
    EXPECT_EQ(WidgetCamera::LastTouchPosition(), UITestScreen::Screen({10, 5}));
    f.driver.Release();
}

TEST(WidgetCamera, ListenerPressHandlersReplaceAndDragHandlersAddBeside) {
    Fixture f;
    SceneObject* box = &f.Box("Box", 1, 0)->Object();
    std::vector<std::string> calls;
    auto* l = TouchHandlers::Get(*box);
    EXPECT_EQ(TouchHandlers::Get(*box), l);
    l->onPress.Set([&](SceneObject&, bool down) { calls.push_back(down ? "first down" : "first up"); });
    // Set() drops the first handler, so only the second is expected in the log, while both
    // handlers given to Add() run in the order they were added.
    l->onPress.Set([&](SceneObject&, bool down) { calls.push_back(down ? "second down" : "second up"); });
    l->onDrag.Add([&](SceneObject&, Vector2) { calls.push_back("drag a"); });
    l->onDrag.Add([&](SceneObject&, Vector2) { calls.push_back("drag b"); });
    // A single step gives one drag message, so each drag handler appears once.
    f.driver.Drag(UITestScreen::Screen({0, 0}), UITestScreen::Screen({0, 10}), 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"second down", "drag a", "drag b", "second up"}));
}

TEST(WidgetCamera, ScreenAndWorldPointsFollowTheRootScaling) {
    TestEngine engine;
    UITestScreen screen;
    auto* root = screen.root->GetComponent<WidgetRoot>();
    root->manualHeight = 640;  // half the screen's pixels
    WidgetCamera* cam = WidgetCamera::Main();
    // 640 units over 1280 pixels is 0.5 per pixel, so the top-right corner is (720 - 360) * 0.5 =
    // 180 across and (1280 - 640) * 0.5 = 320 up from the centre.
    Vector3 w = cam->ScreenToWorldPoint({720, 1280, 0});
    EXPECT_EQ(w, Vector3(180, 320, 0));
    EXPECT_EQ(cam->WorldToScreenPoint(w), Vector3(720, 1280, 0));
}
