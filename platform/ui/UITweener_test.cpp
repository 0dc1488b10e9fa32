/*
 * Checks tweeners by stepping a test engine and comparing the tweened values, factors and end
 * reports with figures worked out by hand. The timed tests start a tween, usually step one frame
 * so that its clock starts, then step a known number of seconds. RecordingTween keeps the factor
 * and finished flag of each update, and EndReceiver keeps the tweeners passed to its named
 * operation. The player test at the end covers several tweeners on one object, run as a group.
 */
#include "platform/ui/UITweener.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/TestEngine.h"
#include "platform/ui/TweenAlpha.h"
#include "platform/ui/TweenColor.h"
#include "platform/ui/TweenPosition.h"
#include "platform/ui/TweenRotation.h"
#include "platform/ui/TweenScale.h"
#include "platform/ui/TweenSize.h"
#include "platform/ui/UIPlayTween.h"
#include "platform/testing/UITestScreen.h"

using namespace platform;
using platform::testing::TestEngine;
using platform::testing::UITestScreen;

namespace {

// A tweener that records what its base hands it, as the game's own tweeners see it.
class RecordingTween : public UITweener {
public:
    std::vector<std::pair<float, bool>> updates;

protected:
    void OnUpdate(float factor, bool isFinished) override { updates.push_back({factor, isFinished}); }
};

// Receives a tweener's end by a named operation.
class EndReceiver : public Component {
public:
    std::vector<UITweener*> ended;
    // Registers the name that the tests give as a string, both in callWhenFinished and in the
    // delegate made from a receiver and a name.
    static void DeclareOperations(OperationTable& ops) {
        ops.Add("OnTweenEnded", &EndReceiver::OnTweenEnded);
    }
    void OnTweenEnded(UITweener* t) { ended.push_back(t); }
};

}  // namespace

TEST(UITweener, AnEaseInOutScaleEndsExactlyAtOneOnTheFrameItsTimeEnds) {
    TestEngine engine;
    SceneObject* go = CreateObject("Window");
    // The starting scale is the one the object has when Begin is called, so only y has a way to
    // go, from 0 to 1.
    go->GetTransform().SetLocalScale({1, 0, 1});
    TweenScale* t = TweenScale::Begin(*go, 0.15f, Vector3::One());
    t->animationCurve = AnimationCurve::EaseInOut(0, 0, 1, 1);
    engine->Step();  // the first frame starts the clock
    double start = engine->GetTime().RealtimeSinceStartup();
    float last = 0;
    // The small slack stops rounding in the clock difference from allowing one more pass once 0.15
    // seconds are up, when the tween is already disabled and the first assertion would fail.
    while (engine->GetTime().RealtimeSinceStartup() - start < 0.15 - 1e-9) {
        ASSERT_TRUE(t->Enabled());
        ASSERT_LT(go->GetTransform().LocalScale().y, 1.0f);
        // The eased value may stand still between frames but must not go back, hence "at least"
        // here and strictly below 1 above.
        ASSERT_GE(go->GetTransform().LocalScale().y, last);
        last = go->GetTransform().LocalScale().y;
        engine->Step();
    }
    EXPECT_EQ(go->GetTransform().LocalScale(), Vector3(1, 1, 1));
    EXPECT_FALSE(t->Enabled());
    // Further frames must leave the final scale alone, as the tweener is off.
    engine->StepFrames(3);
    EXPECT_EQ(go->GetTransform().LocalScale(), Vector3(1, 1, 1));
}

TEST(UITweener, ARunEndsOnceAndReachesItsNamedOperationAndItsDelegates) {
    TestEngine engine;
    SceneObject* go = CreateObject("Tweened");
    SceneObject* receiverObject = CreateObject("Receiver");
    auto* receiver = receiverObject->AddComponent<EndReceiver>();
    auto* t = UITweener::Begin<RecordingTween>(*go, 0.1f);
    t->eventReceiver = receiverObject->GetHandle();
    t->callWhenFinished = "OnTweenEnded";
    int finished = 0;
    UITweener* current = nullptr;
    t->AddOnFinished(UIEventDelegate([&] {
        ++finished;
        current = UITweener::Current();
        EXPECT_FALSE(t->Enabled());  // already off when its end is reported
    }));
    // The same receiver is registered a second way, so one end reaches it twice: once through this
    // delegate and once through eventReceiver.
    t->AddOnFinished(UIEventDelegate(receiver, "OnTweenEnded"));
    // Five times the duration, which leaves room for a repeated end report to show up in the
    // counts below.
    engine->StepSeconds(0.5);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(current, t);
    EXPECT_EQ(receiver->ended, (std::vector<UITweener*>{t, t}));  // the delegate first, then the receiver
    ASSERT_FALSE(t->updates.empty());
    // The first update comes with factor 0 because that frame only starts the clock.
    EXPECT_EQ(t->updates.front(), std::make_pair(0.0f, false));
    EXPECT_EQ(t->updates.back(), std::make_pair(1.0f, true));
    // Counts the updates flagged as finished: the last one must be the only one.
    int finishing = 0;
    for (auto& u : t->updates)
        finishing += u.second;
    EXPECT_EQ(finishing, 1);
}

TEST(UITweener, StylesLoopAndPingPongRunOnWhileOnceStops) {
    struct Case {
        UITweener::Style style;
        double seconds;
        float factor;
        bool enabled;
    };
    // After 1.25 seconds of a one-second tween, Once rests at 1, Loop is 0.25 into its second run,
    // and PingPong is on its way back at 1 - 0.25 = 0.75. At 2.25 PingPong has returned to 0 and
    // climbed to 0.25 again.
    const Case cases[] = {
        {UITweener::Style::Once, 1.25, 1.0f, false},
        {UITweener::Style::Loop, 1.25, 0.25f, true},
        {UITweener::Style::PingPong, 1.25, 0.75f, true},
        {UITweener::Style::PingPong, 2.25, 0.25f, true},
    };
    for (const auto& c : cases) {
        // A fresh engine for each case keeps the clock and the objects of one from reaching the
        // next.
        TestEngine engine;
        auto* t = UITweener::Begin<RecordingTween>(*CreateObject("T"), 1.0f);
        t->style = c.style;
        // Starts the clock, so that the seconds stepped next are counted from factor 0.
        engine->Step();
        engine->StepSeconds(c.seconds);
        EXPECT_NEAR(t->TweenFactor(), c.factor, 1e-4) << static_cast<int>(c.style) << " " << c.seconds;
        EXPECT_EQ(t->Enabled(), c.enabled);
    }
}

TEST(UITweener, DelayAndTimeSourceDecideWhenTheFactorMoves) {
    TestEngine engine;
    // The last argument is a delay of half a second, so after 0.75 seconds this tween has run for
    // 0.25, while the one without a delay has run for 0.75.
    auto* game = UITweener::Begin<RecordingTween>(*CreateObject("Game"), 1.0f, 0.5f);
    game->ignoreTimeScale = false;
    auto* real = UITweener::Begin<RecordingTween>(*CreateObject("Real"), 1.0f);
    engine->Step();
    engine->StepSeconds(0.75);
    EXPECT_NEAR(game->TweenFactor(), 0.25f, 1e-4);
    EXPECT_NEAR(real->TweenFactor(), 0.75f, 1e-4);
    // With scaled time stopped, the tween that follows it stays at 0.25 and the other goes on to
    // 0.75 + 0.2 = 0.95.
    engine->GetTime().SetTimeScale(0);
    engine->StepSeconds(0.2);
    EXPECT_NEAR(game->TweenFactor(), 0.25f, 1e-4);
    EXPECT_NEAR(real->TweenFactor(), 0.95f, 1e-4);
}

TEST(UITweener, BeginReusesTheObjectsTweenerAndAZeroDurationAppliesAtOnce) {
    TestEngine engine;
    UITestScreen screen;
    UISprite* s = UITestScreen::Sprite(screen.root, "S", 0, {10, 10});
    TweenAlpha* first = TweenAlpha::Begin(s->Object(), 1.0f, 0.0f);
    engine->StepSeconds(0.5);
    // Called while the first tween is half way. No frame is stepped before the checks, so the zero
    // duration has to set the alpha and switch the tweener off inside Begin itself.
    TweenAlpha* again = TweenAlpha::Begin(s->Object(), 0.0f, 0.25f);
    EXPECT_EQ(first, again);
    EXPECT_FLOAT_EQ(s->Alpha(), 0.25f);
    EXPECT_FALSE(again->Enabled());
    EXPECT_EQ(s->Object().GetComponents<TweenAlpha>().size(), 1u);
    // A tweener of another group is left to its player.
    again->tweenGroup = 2;
    EXPECT_NE(TweenAlpha::Begin(s->Object(), 1.0f, 1.0f), again);
}

TEST(UITweener, ResetPlayReverseAndToggle) {
    TestEngine engine;
    SceneObject* go = CreateObject("T");
    TweenPosition* t = TweenPosition::Begin(*go, 1.0f, {100, 0, 0});
    engine->Step();
    engine->StepSeconds(1.0);
    EXPECT_EQ(go->GetTransform().LocalPosition(), Vector3(100, 0, 0));
    // Runs from 100 back towards 0, so half a second of the one-second tween leaves x at 50.
    t->PlayReverse();
    engine->Step();
    engine->StepSeconds(0.5);
    EXPECT_NEAR(go->GetTransform().LocalPosition().x, 50, 1e-3);
    t->Toggle();  // part played: turns forward again
    EXPECT_EQ(t->PlayDirection(), UITweener::Direction::Forward);
    // The toggle has just turned the tween forward, so its beginning is x = 0 and not 100. The
    // position must be there at once, before another frame; a quarter of a second later x is 25.
    t->ResetToBeginning();
    EXPECT_EQ(go->GetTransform().LocalPosition(), Vector3(0, 0, 0));
    engine->Step();
    engine->StepSeconds(0.25);
    EXPECT_NEAR(go->GetTransform().LocalPosition().x, 25, 1e-3);
}

TEST(UITweener, MethodsShapeTheMiddleAndKeepTheEnds) {
    struct Case {
        UITweener::Method method;
        float atQuarter;
    };
    // At a quarter of the way EaseIn gives 1 - cos(pi/8) = 0.0761, EaseOut gives sin(pi/8) =
    // 0.3827 and EaseInOut gives (1 - cos(pi/4)) / 2 = 0.1464. The two bounces mirror each other:
    // BounceIn at 0.25 is 1 minus BounceOut at 0.75.
    const Case cases[] = {
        {UITweener::Method::Linear, 0.25f},     {UITweener::Method::EaseIn, 0.0761f},
        {UITweener::Method::EaseOut, 0.3827f},  {UITweener::Method::EaseInOut, 0.1464f},
        {UITweener::Method::BounceIn, 0.0273f}, {UITweener::Method::BounceOut, 0.4727f},
    };
    TestEngine engine;
    auto* t = UITweener::Begin<RecordingTween>(*CreateObject("T"), 1.0f);
    for (const auto& c : cases) {
        t->method = c.method;
        // Cleared for each method so that indexes 0 to 2 are the three samples taken below. Sample
        // is called directly, so no frame or clock takes part.
        t->updates.clear();
        t->Sample(0, false);
        t->Sample(0.25f, false);
        t->Sample(1, true);
        EXPECT_EQ(t->updates[0].first, 0.0f);
        EXPECT_NEAR(t->updates[1].first, c.atQuarter, 1e-3) << static_cast<int>(c.method);
        EXPECT_EQ(t->updates[2].first, 1.0f);
    }
    t->method = UITweener::Method::Linear;
    t->animationCurve = AnimationCurve::Linear(0, 0, 1, 2);  // a curve may overshoot
    // The curve rises to 2 at time 1, and the factor handed on must be that 2, not one clamped to
    // 1.
    t->Sample(1, false);
    EXPECT_EQ(t->updates.back().first, 2.0f);
}

TEST(UITweener, TheToolkitsTweenersDriveTheirValues) {
    TestEngine engine;
    UITestScreen screen;
    SceneObject* panelObject = UITestScreen::Panel(screen.root, "P", 0);
    UISprite* s = UITestScreen::Sprite(panelObject, "S", 0, {10, 10});
    SceneObject& go = s->Object();
    // Tweeners of different types run side by side on one object, each driving its own property
    // over the same second.
    TweenPosition::Begin(go, 1, {10, 20, 0});
    TweenRotation::Begin(go, 1, Quaternion::Euler(0, 0, 90));
    TweenColor::Begin(go, 1, {0, 0, 0, 1});
    TweenSize::Begin(go, 1, {110, 210});
    TweenAlpha::Begin(*panelObject, 1, 0.0f);  // a panel's alpha
    engine->Step();
    engine->StepSeconds(0.5);
    // Half way, y is 10 of 20, the angle 45 of 90, red has dropped from 1 to 0.5, and the width is
    // 10 + 100 / 2 = 60.
    EXPECT_NEAR(go.GetTransform().LocalPosition().y, 10, 1e-3);
    EXPECT_NEAR(go.GetTransform().LocalEulerAngles().z, 45, 1e-2);
    EXPECT_NEAR(s->GetColor().r, 0.5f, 1e-3);
    EXPECT_EQ(s->Width(), 60);
    EXPECT_NEAR(panelObject->GetComponent<UIPanel>()->Alpha(), 0.5f, 1e-3);
    // The colour tween ends at alpha 1, so the sprite's own alpha stays 1 and its final alpha is
    // the panel's 0.5.
    EXPECT_NEAR(s->FinalAlpha(), 0.5f, 1e-3);
}

TEST(UIPlayTween, PlaysOnlyItsGroupAndReportsWhenAllHaveEnded) {
    TestEngine engine;
    SceneObject* go = CreateObject("Card");
    auto* one = go->AddComponent<TweenPosition>();
    one->to = {10, 0, 0};
    one->tweenGroup = 1;
    one->duration = 0.2f;
    // Switched off by hand, since an added tweener would otherwise run without waiting for the
    // player.
    one->SetEnabled(false);
    auto* longer = go->AddComponent<TweenScale>();
    longer->from = {};
    longer->tweenGroup = 1;
    longer->duration = 0.4f;
    longer->SetEnabled(false);
    auto* other = go->AddComponent<TweenAlpha>();
    other->tweenGroup = 2;
    other->SetEnabled(false);
    auto* player = go->AddComponent<UIPlayTween>();
    player->tweenGroup = 1;
    player->trigger = UIPlayTween::Trigger::Manual;
    int done = 0;
    player->onFinished.push_back(UIEventDelegate([&] { ++done; }));
    player->Play(true);
    engine->Step();
    player->Play(true);  // played again before the end: still one report
    EXPECT_FALSE(other->Enabled());
    engine->Step();
    // Falls between the two durations: the 0.2-second move has ended and the 0.4-second scale has
    // not, so nothing may be reported yet. The next 0.2 seconds take the longer one past its end.
    engine->StepSeconds(0.3);
    EXPECT_EQ(go->GetTransform().LocalPosition(), Vector3(10, 0, 0));
    EXPECT_EQ(done, 0);
    engine->StepSeconds(0.2);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(other->Enabled());
}
