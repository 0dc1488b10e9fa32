/*
 * Drives the tweeners on a TestEngine whose clock moves when the test steps it, so factors can be
 * checked against elapsed seconds. A RecordingTween captures what the base class passes to
 * OnUpdate, and an EndReceiver captures end reports; the remaining tests read the values that
 * concrete tweeners write to objects. Timed tests usually take one Step before the measured
 * seconds, because a tweener's first frame starts its clock at factor 0. The last test runs
 * several tweeners through a TweenPlayer, which selects them by group.
 */
#include "platform/ui/PropertyTween.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/TestEngine.h"
#include "platform/ui/FadeTween.h"
#include "platform/ui/TintTween.h"
#include "platform/ui/MoveTween.h"
#include "platform/ui/TurnTween.h"
#include "platform/ui/ScaleTween.h"
#include "platform/ui/ResizeTween.h"
#include "platform/ui/TweenPlayer.h"
#include "platform/testing/UITestScreen.h"

using namespace platform;
using platform::testing::TestEngine;
using platform::testing::UITestScreen;

namespace {

// A tweener that records what its base hands it, as the game's own tweeners see it.
class RecordingTween : public PropertyTween {
public:
    // Factor and finish flag in call order, including calls made directly through Sample.
    std::vector<std::pair<float, bool>> updates;

protected:
    void OnUpdate(float factor, bool isFinished) override { updates.push_back({factor, isFinished}); }
};

// Receives a tweener's end by a named operation.
class EndReceiver : public Component {
public:
    // Duplicates are kept, so a tweener that reports by two routes appears twice.
    std::vector<PropertyTween*> ended;
    static void DeclareOperations(OperationTable& ops) {
        // The name has to match the string given to callWhenFinished and to EventAction, since
        // both look the operation up by it.
        ops.Add("OnTweenEnded", &EndReceiver::OnTweenEnded);
    }
    void OnTweenEnded(PropertyTween* t) { ended.push_back(t); }
};

}  // namespace

TEST(PropertyTween, AnEaseInOutScaleEndsExactlyAtOneOnTheFrameItsTimeEnds) {
    TestEngine engine;
    SceneObject* go = CreateObject("Window");
    // Set before Begin, which takes the current scale as its start. Only y differs from the
    // target, so y alone shows the progress.
    go->GetTransform().SetLocalScale({1, 0, 1});
    ScaleTween* t = ScaleTween::Begin(*go, 0.15f, Vector3::One());
    t->animationCurve = AnimationCurve::EaseInOut(0, 0, 1, 1);
    engine->Step();  // the first frame starts the clock
    double start = engine->GetTime().RealtimeSinceStartup();
    float last = 0;
    // The small margin absorbs rounding: a frame that lands a hair short of 0.15 s counts as the
    // end and must leave the loop.
    while (engine->GetTime().RealtimeSinceStartup() - start < 0.15 - 1e-9) {
        ASSERT_TRUE(t->Enabled());
        ASSERT_LT(go->GetTransform().LocalScale().y, 1.0f);
        // An ease-in-out from 0 to 1 may stand still between frames but must not step back, hence
        // GE and not GT.
        ASSERT_GE(go->GetTransform().LocalScale().y, last);
        last = go->GetTransform().LocalScale().y;
        engine->Step();
    }
    // Compared exactly: the last update has to use factor 1 itself, not the nearest value that the
    // frame times produce.
    EXPECT_EQ(go->GetTransform().LocalScale(), Vector3(1, 1, 1));
    EXPECT_FALSE(t->Enabled());
    // Further frames would reveal a tweener that keeps writing after its end.
    engine->StepFrames(3);
    EXPECT_EQ(go->GetTransform().LocalScale(), Vector3(1, 1, 1));
}

TEST(PropertyTween, ARunEndsOnceAndReachesItsNamedOperationAndItsDelegates) {
    TestEngine engine;
    SceneObject* go = CreateObject("Tweened");
    SceneObject* receiverObject = CreateObject("Receiver");
    auto* receiver = receiverObject->AddComponent<EndReceiver>();
    auto* t = PropertyTween::Begin<RecordingTween>(*go, 0.1f);
    t->eventReceiver = receiverObject->GetHandle();
    t->callWhenFinished = "OnTweenEnded";
    int finished = 0;
    PropertyTween* current = nullptr;
    t->AddOnFinished(EventAction([&] {
        ++finished;
        current = PropertyTween::Current();
        EXPECT_FALSE(t->Enabled());  // already off when its end is reported
    }));
    // No argument is bound here, yet the operation still receives the tweener that ended, as the
    // check on ended shows.
    t->AddOnFinished(EventAction(receiver, "OnTweenEnded"));
    // Five times the duration, so a second report or a restarted run would be counted too.
    engine->StepSeconds(0.5);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(current, t);
    EXPECT_EQ(receiver->ended, (std::vector<PropertyTween*>{t, t}));  // the delegate first, then the receiver
    ASSERT_FALSE(t->updates.empty());
    EXPECT_EQ(t->updates.front(), std::make_pair(0.0f, false));
    EXPECT_EQ(t->updates.back(), std::make_pair(1.0f, true));
    // Adding the bool flags counts the finishing updates; the flag must be set on the last one and
    // on no other.
    int finishing = 0;
    for (auto& u : t->updates)
        finishing += u.second;
    EXPECT_EQ(finishing, 1);
}

// With a duration of 1 s, 1.25 s leaves Once held at 1, wraps Loop to 0.25 and has PingPong on its
// way back at 2 - 1.25 = 0.75. At 2.25 s PingPong has turned twice and climbs again at 0.25.
TEST(PropertyTween, StylesLoopAndPingPongRunOnWhileOnceStops) {
    struct Case {
        PropertyTween::Style style;
        double seconds;
        float factor;
        bool enabled;
    };
    const Case cases[] = {
        {PropertyTween::Style::Once, 1.25, 1.0f, false},
        {PropertyTween::Style::Loop, 1.25, 0.25f, true},
        {PropertyTween::Style::PingPong, 1.25, 0.75f, true},
        {PropertyTween::Style::PingPong, 2.25, 0.25f, true},
    };
    for (const auto& c : cases) {
        // A fresh engine for each case keeps one case's clock and objects out of the next.
        TestEngine engine;
        auto* t = PropertyTween::Begin<RecordingTween>(*CreateObject("T"), 1.0f);
        t->style = c.style;
        engine->Step();
        engine->StepSeconds(c.seconds);
        EXPECT_NEAR(t->TweenFactor(), c.factor, 1e-4) << static_cast<int>(c.style) << " " << c.seconds;
        EXPECT_EQ(t->Enabled(), c.enabled);
    }
}

// After 0.75 s the delayed tweener has run for 0.75 - 0.5 = 0.25 s, the other for the full 0.75 s.
// With the time scale at 0, another 0.2 s moves just the one on real time, to 0.95.
TEST(PropertyTween, DelayAndTimeSourceDecideWhenTheFactorMoves) {
    TestEngine engine;
    auto* game = PropertyTween::Begin<RecordingTween>(*CreateObject("Game"), 1.0f, 0.5f);
    game->ignoreTimeScale = false;
    auto* real = PropertyTween::Begin<RecordingTween>(*CreateObject("Real"), 1.0f);
    engine->Step();
    engine->StepSeconds(0.75);
    EXPECT_NEAR(game->TweenFactor(), 0.25f, 1e-4);
    EXPECT_NEAR(real->TweenFactor(), 0.75f, 1e-4);
    engine->GetTime().SetTimeScale(0);
    engine->StepSeconds(0.2);
    EXPECT_NEAR(game->TweenFactor(), 0.25f, 1e-4);
    EXPECT_NEAR(real->TweenFactor(), 0.95f, 1e-4);
}

TEST(PropertyTween, BeginReusesTheObjectsTweenerAndAZeroDurationAppliesAtOnce) {
    TestEngine engine;
    UITestScreen screen;
    AtlasImage* s = UITestScreen::Sprite(screen.root, "S", 0, {10, 10});
    FadeTween* first = FadeTween::Begin(s->Object(), 1.0f, 0.0f);
    // Leaves the first fade half way, so the second Begin has to take over a tweener that is still
    // running.
    engine->StepSeconds(0.5);
    FadeTween* again = FadeTween::Begin(s->Object(), 0.0f, 0.25f);
    EXPECT_EQ(first, again);
    // No frame is stepped after Begin: a zero duration writes the end value inside the call and
    // leaves the tweener off.
    EXPECT_FLOAT_EQ(s->Alpha(), 0.25f);
    EXPECT_FALSE(again->Enabled());
    EXPECT_EQ(s->Object().GetComponents<FadeTween>().size(), 1u);
    // A tweener of another group is left to its player.
    again->tweenGroup = 2;
    // The existing tweener no longer matches once its group is 2, so Begin has to return a
    // different one.
    EXPECT_NE(FadeTween::Begin(s->Object(), 1.0f, 1.0f), again);
}

TEST(PropertyTween, ReturnToStartPlayBackwardAndToggle) {
    TestEngine engine;
    SceneObject* go = CreateObject("T");
    MoveTween* t = MoveTween::Begin(*go, 1.0f, {100, 0, 0});
    engine->Step();
    engine->StepSeconds(1.0);
    EXPECT_EQ(go->GetTransform().LocalPosition(), Vector3(100, 0, 0));
    t->PlayBackward();
    // The tweener had ended, so this frame starts its clock anew. The half second after it takes x
    // from 100 back to 50.
    engine->Step();
    engine->StepSeconds(0.5);
    EXPECT_NEAR(go->GetTransform().LocalPosition().x, 50, 1e-3);
    t->Toggle();  // part played: turns forward again
    EXPECT_EQ(t->PlayDirection(), PropertyTween::Direction::Forward);
    t->ReturnToStart();
    // The start value is written by the call itself, before another frame runs.
    EXPECT_EQ(go->GetTransform().LocalPosition(), Vector3(0, 0, 0));
    engine->Step();
    engine->StepSeconds(0.25);
    // A quarter of the way up from 0: the forward direction chosen by Toggle survives
    // ReturnToStart.
    EXPECT_NEAR(go->GetTransform().LocalPosition().x, 25, 1e-3);
}

// Calls Sample directly, with no engine frames, so the shaping is checked apart from the clock.
// The sine easings at a quarter agree with 1 - cos(22.5°) = 0.0761, sin(22.5°) = 0.3827 and (1 -
// cos(45°)) / 2 = 0.1464.
TEST(PropertyTween, MethodsShapeTheMiddleAndKeepTheEnds) {
    struct Case {
        PropertyTween::Method method;
        float atQuarter;
    };
    const Case cases[] = {
        {PropertyTween::Method::Linear, 0.25f},     {PropertyTween::Method::EaseIn, 0.0761f},
        {PropertyTween::Method::EaseOut, 0.3827f},  {PropertyTween::Method::EaseInOut, 0.1464f},
        {PropertyTween::Method::BounceIn, 0.0273f}, {PropertyTween::Method::BounceOut, 0.4727f},
    };
    TestEngine engine;
    auto* t = PropertyTween::Begin<RecordingTween>(*CreateObject("T"), 1.0f);
    for (const auto& c : cases) {
        t->method = c.method;
        // Cleared so that indexes 0 to 2 below belong to the current method.
        t->updates.clear();
        t->Sample(0, false);
        t->Sample(0.25f, false);
        t->Sample(1, true);
        // The ends are compared exactly and the middle with a tolerance, because values must start
        // and land precisely on from and to.
        EXPECT_EQ(t->updates[0].first, 0.0f);
        EXPECT_NEAR(t->updates[1].first, c.atQuarter, 1e-3) << static_cast<int>(c.method);
        EXPECT_EQ(t->updates[2].first, 1.0f);
    }
    t->method = PropertyTween::Method::Linear;
    t->animationCurve = AnimationCurve::Linear(0, 0, 1, 2);  // a curve may overshoot
    t->Sample(1, false);
    // The curve's 2 reaches OnUpdate unclamped, which is why tweeners interpolate with
    // LerpUnclamped.
    EXPECT_EQ(t->updates.back().first, 2.0f);
}

TEST(PropertyTween, TheToolkitsTweenersDriveTheirValues) {
    TestEngine engine;
    UITestScreen screen;
    SceneObject* panelObject = UITestScreen::Panel(screen.root, "P", 0);
    AtlasImage* s = UITestScreen::Sprite(panelObject, "S", 0, {10, 10});
    SceneObject& go = s->Object();
    // Four tweeners of different types share this object and run side by side, since each drives
    // another property.
    MoveTween::Begin(go, 1, {10, 20, 0});
    TurnTween::Begin(go, 1, Quaternion::Euler(0, 0, 90));
    TintTween::Begin(go, 1, {0, 0, 0, 1});
    ResizeTween::Begin(go, 1, {110, 210});
    FadeTween::Begin(*panelObject, 1, 0.0f);  // a panel's alpha
    engine->Step();
    engine->StepSeconds(0.5);
    EXPECT_NEAR(go.GetTransform().LocalPosition().y, 10, 1e-3);
    EXPECT_NEAR(go.GetTransform().LocalEulerAngles().z, 45, 1e-2);
    EXPECT_NEAR(s->GetColor().r, 0.5f, 1e-3);
    // Half way from 10 to 110; the width is a whole number, so it can be compared exactly.
    EXPECT_EQ(s->Width(), 60);
    EXPECT_NEAR(panelObject->GetComponent<WidgetPanel>()->Alpha(), 0.5f, 1e-3);
    // The tint keeps the sprite's own alpha at 1, so the half seen here comes from the panel above
    // it.
    EXPECT_NEAR(s->FinalAlpha(), 0.5f, 1e-3);
}

TEST(TweenPlayer, PlaysOnlyItsGroupAndReportsWhenAllHaveEnded) {
    TestEngine engine;
    SceneObject* go = CreateObject("Card");
    // Added as components and not through Begin, so range, group and duration are set by hand, and
    // each stays off until the player starts it.
    auto* one = go->AddComponent<MoveTween>();
    one->to = {10, 0, 0};
    one->tweenGroup = 1;
    one->duration = 0.2f;
    one->SetEnabled(false);
    auto* longer = go->AddComponent<ScaleTween>();
    // Starts from zero scale; to keeps its default of one.
    longer->from = {};
    longer->tweenGroup = 1;
    longer->duration = 0.4f;
    longer->SetEnabled(false);
    auto* other = go->AddComponent<FadeTween>();
    other->tweenGroup = 2;
    other->SetEnabled(false);
    auto* player = go->AddComponent<TweenPlayer>();
    player->tweenGroup = 1;
    player->trigger = TweenPlayer::Trigger::Manual;
    int done = 0;
    player->onFinished.push_back(EventAction([&] { ++done; }));
    player->Play(true);
    engine->Step();
    player->Play(true);  // played again before the end: still one report
    EXPECT_FALSE(other->Enabled());
    engine->Step();
    // Past the 0.2 s move but short of the 0.4 s scale, so the group as a whole is still running
    // and nothing may be reported.
    engine->StepSeconds(0.3);
    EXPECT_EQ(go->GetTransform().LocalPosition(), Vector3(10, 0, 0));
    EXPECT_EQ(done, 0);
    // About 0.5 s in total, which carries the longer tweener over its end and brings the single
    // report.
    engine->StepSeconds(0.2);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(other->Enabled());
}
