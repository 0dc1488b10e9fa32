/*
 * Drives the gesture components with queued touches on a simulated screen and compares the named
 * messages that arrive. MessageLog stores them in order, and Gestures builds the button, log and
 * detector that most cases share. Queued input takes effect only when the engine steps, so the
 * cases alternate between queueing and stepping. The same rig also serves the notifier and the
 * virtual button, while the swipe cases build a larger page of their own.
 */
#include "game/services/ui/LongPressDetector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/services/ui/OnLongPressNotify.h"
#include "game/services/ui/OnPress.h"
#include "game/services/ui/SwipeDetector.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/VirtualInput.h"
#include "platform/testing/TestEngine.h"
#include "platform/testing/UITestScreen.h"

using namespace platform;
using platform::testing::TestEngine;
using platform::testing::UITestScreen;

namespace {

// Records the named messages its object receives.
class MessageLog : public Component {
public:
    std::vector<std::string> got;
    SceneObject* argument = nullptr;
    static void DeclareOperations(OperationTable& ops) {
        // The names are string literals, so the pointer captured by value stays valid for as long
        // as the operation does.
        for (const char* name :
             {"OnLongPress", "OnRelease", "OnTap", "OnSlideLeft", "OnSlideRight", "OnClick"})
            ops.AddFunction(name, [name](Component& c, const std::any&) {
                static_cast<MessageLog&>(c).got.push_back(name);
            });
        ops.AddFunction("ShowDetail", [](Component& c, const std::any& a) {
            auto& log = static_cast<MessageLog&>(c);
            log.got.push_back("ShowDetail");
            // The pointer form of any_cast gives null for another type instead of throwing, so
            // argument changes only when a SceneObject* was sent.
            if (auto* o = std::any_cast<SceneObject*>(&a)) log.argument = *o;
        });
    }
};

// A 200 x 80 button at the screen's centre with a detector and a message log on it.
struct Gestures {
    Gestures() {
        button = UITestScreen::Button(screen.root, "Icon", "", 1);
        log = button->Object().AddComponent<MessageLog>();
        detector = button->Object().AddComponent<LongPressDetector>();
        detector->longReleaseFunctionName = "OnRelease";
        detector->SetClickFuncName("OnTap");
        // A frame passes before any input, giving Start the chance to make the button's own object
        // the receiver.
        engine->Step();
    }
    static Vector2 At(float dx = 0, float dy = 0) { return UITestScreen::Screen({dx, dy}); }
    void Seconds(double s) { engine->StepSeconds(s); }

    // Declared before screen because members are built in this order and destroyed in reverse: the
    // engine must exist before the screen's objects and outlive them.
    TestEngine engine;
    UITestScreen screen;
    PushButton* button = nullptr;
    MessageLog* log = nullptr;
    LongPressDetector* detector = nullptr;
};

using Messages = std::vector<std::string>;

}  // namespace

TEST(LongPressDetector, AHeldPressSendsTheLongPressOnceAndNoClickFollows) {
    Gestures g;
    WidgetCamera::QueuePress(Gestures::At());
    // 0.45 s is still below LONG_PRESS_TIME; the next 0.1 s brings the press to 0.55 s and past
    // it.
    g.Seconds(0.45);
    EXPECT_EQ(g.log->got, Messages{});
    g.Seconds(0.1);
    EXPECT_EQ(g.log->got, Messages{"OnLongPress"});
    EXPECT_TRUE(g.detector->triggered);
    // A further second of holding shows that the long press does not repeat.
    g.Seconds(1);
    WidgetCamera::QueueRelease(Gestures::At());
    g.engine->Step();
    EXPECT_EQ(g.log->got, (Messages{"OnLongPress", "OnRelease"}));  // no click from the toolkit, none sent
    EXPECT_TRUE(g.detector->triggered);                             // until the next press
}

TEST(LongPressDetector, AShortPressClicksAndADragCancelsTheLongPress) {
    Gestures g;
    WidgetCamera::QueuePress(Gestures::At());
    g.Seconds(0.3);
    WidgetCamera::QueueRelease(Gestures::At());
    // Waits well beyond 0.5 s after the release, so a step that was not cancelled would show up as
    // an extra OnLongPress.
    g.Seconds(1);
    EXPECT_EQ(g.log->got, (Messages{"OnClick", "OnTap"}));  // the toolkit's click, then the detector's
    g.log->got.clear();

    // A movement of 2 (Manhattan) cancels; still a click by the toolkit's movement rule.
    WidgetCamera::QueuePress(Gestures::At());
    WidgetCamera::QueueMove(Gestures::At(1, 1));
    g.Seconds(1);
    EXPECT_TRUE(g.detector->isDrag);
    EXPECT_FALSE(g.detector->triggered);
    WidgetCamera::QueueRelease(Gestures::At(1, 1));
    g.engine->Step();
    EXPECT_EQ(g.log->got, (Messages{"OnClick", "OnTap"}));
    g.log->got.clear();

    // A movement of exactly 1 does not cancel.
    WidgetCamera::QueuePress(Gestures::At());
    WidgetCamera::QueueMove(Gestures::At(1, 0));
    // The distance is 1 + 0 = 1, and only more than CANCEL_PRESS_DISTANCE sets isDrag.
    g.Seconds(0.6);
    EXPECT_EQ(g.log->got, Messages{"OnLongPress"});
}

TEST(LongPressDetector, TheGlobalSwitchAndNoDelay) {
    Gestures g;
    // With the switch off OnPress returns before it touches the timer or the click notification,
    // which leaves the press to the toolkit.
    LongPressDetector::SetGlobalEnabled(false);
    WidgetCamera::QueuePress(Gestures::At());
    g.Seconds(1);
    EXPECT_FALSE(g.detector->triggered);
    WidgetCamera::QueueRelease(Gestures::At());
    g.engine->Step();
    EXPECT_EQ(g.log->got, Messages{"OnLongPress"});  // the toolkit's own, which takes the click
    g.log->got.clear();
    // A short press with the switch still off: OnClick does not look at the switch, so OnTap is
    // sent.
    WidgetCamera::QueuePress(Gestures::At());
    g.Seconds(0.3);
    WidgetCamera::QueueRelease(Gestures::At());
    g.engine->Step();
    EXPECT_EQ(g.log->got, (Messages{"OnClick", "OnTap"}));  // clicks are handled regardless
    g.log->got.clear();

    LongPressDetector::SetGlobalEnabled(true);
    g.detector->noDelay = true;
    WidgetCamera::QueuePress(Gestures::At());
    // One frame is enough, because noDelay makes OnPress call LongPressStep directly instead of
    // scheduling it.
    g.engine->Step();
    EXPECT_EQ(g.log->got, Messages{"OnLongPress"});
}

TEST(LongPressDetector, TheSwitchBelongsToOneEngine) {
    TestEngine first;
    LongPressDetector::SetGlobalEnabled(false);
    // The newer engine becomes the current one and creates its own switch, which starts as true
    // whatever the first engine holds.
    TestEngine second;
    EXPECT_TRUE(LongPressDetector::GlobalEnabled());
}

TEST(OnLongPressNotify, ForwardsTheLongPressWithItsOwnObject) {
    Gestures g;
    SceneObject* window = CreateObject("Window");
    auto* windowLog = window->AddComponent<MessageLog>();
    // Sits beside the detector on the button, while the log that must receive ShowDetail is on
    // another object.
    auto* notify = g.button->Object().AddComponent<OnLongPressNotify>();
    notify->TargetGameObject = window->GetHandle();
    notify->MethodName = "ShowDetail";
    WidgetCamera::QueuePress(Gestures::At());
    g.Seconds(0.6);
    EXPECT_EQ(windowLog->got, Messages{"ShowDetail"});
    EXPECT_EQ(windowLog->argument, &g.button->Object());
}

TEST(SwipeDetector, HorizontalSwipesOfAtLeastTheMinimum) {
    struct Case {
        float dx, dy;
        bool drag;
        Messages expected;
    };
    // 50 is the smallest distance that counts and 49 just misses it. The sign of dx picks the
    // direction, a sideways swipe may drift by 30, and a purely vertical one sends nothing.
    const Case cases[] = {
        {50, 0, true, {"OnSlideRight"}},
        {49, 0, true, {}},
        {-50, 30, true, {"OnSlideLeft"}},
        {0, 200, true, {}},
        {-300, 0, false, {}},  // no drag notification: no swipe
    };
    // A new engine and screen for each row keep touches and messages of one case out of the next.
    for (const Case& c : cases) {
        TestEngine engine;
        UITestScreen screen;
        // At 700 units square the page reaches 350 from its centre, so the dragged rows, which
        // start at x = -100, stay on it throughout.
        PushButton* page = UITestScreen::Button(screen.root, "Page", "", 1, {}, {700, 700});
        auto* log = page->Object().AddComponent<MessageLog>();
        page->Object().AddComponent<SwipeDetector>();
        engine->Step();
        WidgetCamera::QueuePress(Gestures::At(-100, 0));
        // The move covers half the way, 25 of 50 in the first row, so that row reaches the minimum
        // only with the release point.
        if (c.drag) WidgetCamera::QueueMove(Gestures::At(-100 + c.dx / 2, c.dy / 2));
        WidgetCamera::QueueRelease(Gestures::At(-100 + c.dx, c.dy));
        engine->Step();
        // The toolkit may report a click for the same touch; it says nothing about swipes and is
        // left out of the comparison.
        std::erase(log->got, "OnClick");
        EXPECT_EQ(log->got, c.expected) << c.dx << ", " << c.dy;
    }
}

TEST(OnPress, HoldsTheVirtualButtonWhileThePressLasts) {
    Gestures g;
    auto* press = g.button->Object().AddComponent<OnPress>();
    press->Name = "CB_Q";
    g.engine->Step();
    WidgetCamera::QueuePress(Gestures::At());
    g.engine->Step();
    EXPECT_TRUE(press->isPress);
    // The virtual button is checked one frame after isPress turns true. The release below gets two
    // frames for the same reason.
    g.engine->Step();
    EXPECT_TRUE(VirtualInput::GetButtonDown("CB_Q"));
    EXPECT_TRUE(VirtualInput::GetButton("CB_Q"));
    WidgetCamera::QueueRelease(Gestures::At());
    g.engine->StepFrames(2);
    EXPECT_FALSE(press->isPress);
    EXPECT_FALSE(VirtualInput::GetButton("CB_Q"));
    EXPECT_TRUE(VirtualInput::GetButtonUp("CB_Q"));
}
