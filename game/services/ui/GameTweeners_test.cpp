/*
 * Drives the UI tweeners on a test engine and compares what the target object shows with
 * worked-out values. Some tests call Sample with a chosen factor, which pins the arithmetic
 * without any clock; others step frames to check timing, restarts and the resting state. A Begin
 * with duration 0 applies its end value inside the call, so those results are read without a step.
 * The fixture supplies a new engine for each test, and the receiver component records the
 * notifications in the order they come.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/services/ui/TweenCameraSize.h"
#include "game/services/ui/TweenLabels.h"
#include "game/services/ui/TweenProgress.h"
#include "game/services/ui/TweenTexture.h"
#include "game/services/ui/TweenTransform.h"
#include "game/services/ui/TweenValue.h"
#include "platform/engine/SceneManager.h"
#include "platform/testing/TestEngine.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/TextureImage.h"

using namespace platform;

namespace {

// Hears the value tweeners' named notification.
class ValueReceiver : public Component {
public:
    // Borrowed from the test, which must set it before the first notification, because OnValue
    // dereferences it unchecked.
    std::vector<std::string>* order = nullptr;
    // The string is the name a tweener's OnValueChangedFunName has to carry to reach this method.
    static void DeclareOperations(OperationTable& ops) { ops.Add("OnValue", &ValueReceiver::OnValue); }
    // The downcast is unchecked, so this receiver may only be hooked to a TweenFloatValue.
    void OnValue(PropertyTween* t) {
        order->push_back("message " + std::to_string(static_cast<TweenFloatValue*>(t)->CurrentValue()));
    }
};

class GameTweenersTest : public ::testing::Test {
protected:
    TextLabel* Label(const std::string& text) {
        auto* label = CreateObject("Label")->AddComponent<TextLabel>();
        label->SetText(text);
        return label;
    }

    platform::testing::TestEngine engine;
};

TEST_F(GameTweenersTest, ZeroDurationShowsTheEndAtOnceAndReusesTheObjectsTweener) {
    SceneObject* go = CreateObject("Thing");
    go->GetTransform().SetLocalPosition({1, 2, 3});
    // Two seconds long, so after one step it is still on its way when the second Begin arrives.
    TweenX* first = TweenX::Begin(*go, 2, 9);
    engine->Step();
    TweenX* again = TweenX::Begin(*go, 0, -4);
    EXPECT_EQ(again, first);
    EXPECT_FALSE(again->Enabled());
    EXPECT_EQ(go->GetTransform().LocalPosition(), Vector3(-4, 2, 3));
    // If the earlier run were still alive, these frames would carry x away from -4 towards 9.
    engine->StepFrames(3);
    EXPECT_EQ(go->GetTransform().LocalPosition(), Vector3(-4, 2, 3));

    auto* v = TweenVector3::Begin(*go, 0, {1, 2, 3});
    EXPECT_EQ(v->CurrentValue(), Vector3(1, 2, 3));
    EXPECT_FALSE(v->Enabled());
    // Added without Begin, so this reads the value a tweener holds before any run.
    auto* c = go->AddComponent<TweenColorValue>();
    EXPECT_EQ(c->CurrentValue(), Color::Clear());
    auto* cam = go->AddComponent<Camera>();
    cam->orthographicSize = 5;
    auto* zoom = TweenCameraSize::Begin(*go, 0, 2);
    EXPECT_EQ(cam->orthographicSize, 2);
    EXPECT_FALSE(zoom->Enabled());
}

TEST_F(GameTweenersTest, NumberLabelCountsTruncatedTowardZeroThroughItsFormat) {
    TextLabel* label = Label("10");
    TweenNumberLabel* t = TweenNumberLabel::Begin(label->Object(), 1, 0);
    ASSERT_NE(t, nullptr);
    // The start comes from the label's own text, "10".
    EXPECT_EQ(t->from, 10);
    // 10 + (0 - 10) * 0.55 = 4.5, which is cut to 4.
    t->Sample(0.55f, false);
    EXPECT_EQ(label->Text(), "4");
    t->Sample(1, true);
    EXPECT_EQ(label->Text(), "0");

    // The default curve is the straight line, evaluated exactly: each step of a count shows the line's
    // value for its factor, truncated (0.53 and 0.59 lie just below themselves in single precision, so
    // those two steps of a count to 100 read one less; a count to 10 reads every step).
    t->from = 0;
    t->to = 10;
    for (int step = 0; step <= 10; ++step) {
        t->Sample(static_cast<float>(step) / 10, step == 10);
        EXPECT_EQ(label->Text(), std::to_string(step));
    }
    t->to = 100;
    for (int step = 0; step <= 100; ++step) {
        const float factor = static_cast<float>(step) / 100;
        t->Sample(factor, step == 100);
        EXPECT_EQ(label->Text(), std::to_string(step == 53 || step == 59 ? step - 1 : step));
    }

    t->to = 10;
    // The number replaces {0} and the text around it stays: 0.55 of 10 is 5.5, shown as 5.
    t->parseText = "x{0} 金幣";
    t->Sample(0.55f, false);
    EXPECT_EQ(label->Text(), "x5 金幣");
    EXPECT_EQ(t->number(), 5);

    // Extending a running count restarts it from the number shown.
    t->parseText.clear();
    t->SetNumber(7);
    // The 5 is added to the old target, not to the number shown: the end becomes 10 + 5 = 15 while
    // the start becomes 7.
    t->AddToNumberAndReset(5);
    EXPECT_EQ(t->from, 7);
    EXPECT_EQ(t->to, 15);
    EXPECT_EQ(label->Text(), "7");
    EXPECT_TRUE(t->Enabled());
    // Longer than the one second given to Begin, so the count has ended.
    engine->StepSeconds(1.5);
    EXPECT_EQ(label->Text(), "15");

    // Text that is not a whole integer makes Begin return null, and the second check shows that no
    // tweener stays behind on the object.
    for (const char* text : {"", "12a", "1.5", "金幣"}) {
        SCOPED_TRACE(text);
        TextLabel* other = Label(text);
        EXPECT_EQ(TweenNumberLabel::Begin(other->Object(), 1, 5), nullptr);
        EXPECT_EQ(other->Object().GetComponent<TweenNumberLabel>(), nullptr);
    }
    EXPECT_EQ(TweenNumberLabel::Begin(*CreateObject("NoLabel"), 1, 5), nullptr);
    // A leading minus sign still counts as a number.
    EXPECT_NE(TweenNumberLabel::Begin(Label("-3")->Object(), 1, 5), nullptr);
}

TEST_F(GameTweenersTest, ShowLabelTypesTheTextOut) {
    TextLabel* label = Label("old");
    TweenShowLabel* t = TweenShowLabel::Begin(label->Object(), 1, "abc");
    EXPECT_EQ(label->Text(), "");
    // The factor times three units, cut to a whole count: 0.3 gives 0.9 and shows nothing, 0.34
    // gives 1.02 and shows one letter, 0.67 gives 2.01 and shows two.
    const std::pair<float, const char*> steps[] = {
        {0.3f, ""}, {0.34f, "a"}, {0.5f, "a"}, {0.67f, "ab"}, {1, "abc"}};
    for (auto [factor, shown] : steps) {
        t->Sample(factor, false);
        EXPECT_EQ(label->Text(), shown) << factor;
    }
    TweenShowLabel::Begin(label->Object(), 1, "日本😀");  // the emoji takes two units
    EXPECT_EQ(t->to, 4);
    // 0.75 of 4 is 3 units, which would split the emoji; the half is held back and only the two
    // whole characters show.
    t->Sample(0.75f, false);
    EXPECT_EQ(label->Text(), "日本");
    TweenShowLabel::Begin(label->Object(), 0, "");
    EXPECT_EQ(label->Text(), "");
}

TEST_F(GameTweenersTest, ShakeMovesEveryPeriodthFrameBesideItsOriginAndReturnsToIt) {
    SceneObject* go = CreateObject("Panel");
    const Vector3 origin{10, 20, 30};
    go->GetTransform().SetLocalPosition(origin);
    // One second long, offsets up to 4 on x and y, a new position every 3 frames.
    TweenShake* t = TweenShake::Begin(*go, 1, 4, 3);
    // Puts the shake on the scaled clock; the pause further down works through the time scale.
    t->ignoreTimeScale = false;
    std::vector<Vector3> seen;
    for (int i = 0; i < 12; ++i) {
        engine->Step();
        seen.push_back(go->GetTransform().LocalPosition());
    }
    std::vector<size_t> moves;
    for (size_t i = 1; i < seen.size(); ++i) {
        const Vector3 p = seen[i];
        EXPECT_GE(p.x, origin.x);
        EXPECT_LE(p.x, origin.x + 4);
        EXPECT_GE(p.y, origin.y);
        EXPECT_LE(p.y, origin.y + 4);
        EXPECT_EQ(p.z, origin.z);
        // A frame that shows the same position as the one before is a hold, not a move.
        if (!(p == seen[i - 1])) moves.push_back(i);
    }
    // With fewer than two moves the spacing loop below would pass without checking anything.
    ASSERT_GE(moves.size(), 3u);
    for (size_t k = 1; k < moves.size(); ++k)
        EXPECT_EQ(moves[k] - moves[k - 1], 3u);  // every third frame only

    engine->GetTime().SetTimeScale(0);  // a paused frame puts it back
    engine->Step();
    EXPECT_EQ(go->GetTransform().LocalPosition(), origin);
    engine->GetTime().SetTimeScale(1);
    engine->StepSeconds(2);
    EXPECT_FALSE(t->Enabled());
    EXPECT_EQ(go->GetTransform().LocalPosition(), origin);
}

TEST_F(GameTweenersTest, RandomAxisSwingsWithinThePreviousDraw) {
    SceneObject* go = CreateObject("Leaf");
    go->GetTransform().SetLocalPosition({0, 7, 8});
    TweenX* t = TweenX::Begin(*go, 0.2f, 5);
    t->isRandom = true;
    engine->StepSeconds(0.5);
    const float first = go->GetTransform().LocalPosition().x;
    // The run replaces `to` with the value it drew, so the field matches the place reached and no
    // longer the 5 passed in.
    EXPECT_EQ(t->to, first);
    EXPECT_LE(std::abs(first), 5);
    EXPECT_NE(first, 5);
    t->from = 0;
    // Rewinding and playing onward starts a second run, which makes a second draw.
    t->ReturnToStart();
    t->PlayOnward();
    engine->StepSeconds(0.5);
    const float second = go->GetTransform().LocalPosition().x;
    // The first draw is now the limit: had it been 3, the second would lie between -3 and 3.
    EXPECT_LE(std::abs(second), std::abs(first));
    EXPECT_EQ(go->GetTransform().LocalPosition().y, 7);
    EXPECT_EQ(go->GetTransform().LocalPosition().z, 8);
}

TEST_F(GameTweenersTest, ClockTurnsTowardsTheNegatedAngle) {
    SceneObject* go = CreateObject("Needle");
    TweenClock::Begin(*go, 0.5f, 45);
    engine->StepSeconds(1);
    // -45 degrees reads back as 315; likewise the 90 below becomes -90 and reads as 270.
    EXPECT_NEAR(go->GetTransform().LocalEulerAngles().z, 315, 1e-3);
    SceneObject* turntable = CreateObject("Turntable");
    TweenClockY::Begin(*turntable, 0, 90);
    EXPECT_NEAR(turntable->GetTransform().LocalEulerAngles().y, 270, 1e-3);
}

TEST_F(GameTweenersTest, ValueTweenersTellTheListenerThenTheReceiver) {
    SceneObject* go = CreateObject("Value");
    SceneObject* receiverObject = CreateObject("Receiver");
    std::vector<std::string> order;
    receiverObject->AddComponent<ValueReceiver>()->order = &order;
    // Added before Begin so that the listener and receiver are in place: with duration 0 the
    // notification goes out during Begin, which reuses this component.
    auto* t = go->AddComponent<TweenFloatValue>();
    t->OnValueChanged = [&](float v) { order.push_back("listener " + std::to_string(v)); };
    t->eventReceiver = receiverObject->GetHandle();
    t->OnValueChangedFunName = "OnValue";
    TweenFloatValue::Begin(*go, 0, 2, 4);
    // One notification each, listener first; std::to_string prints six decimals.
    EXPECT_EQ(order, (std::vector<std::string>{"listener 4.000000", "message 4.000000"}));
    EXPECT_EQ(t->from, 2);
}

TEST_F(GameTweenersTest, BarsClampWhileFreeValuesFollowAnOvershootingCurve) {
    auto* bar = CreateObject("Bar")->AddComponent<ValueBar>();
    bar->SetValue(0.2f);
    TweenProgress* progress = TweenProgress::Begin(*bar, 1, 0.6f);
    EXPECT_EQ(progress->progressBar.Get(), bar);
    // The curve ends at 1.5 instead of 1, asking for more than the whole way, yet the bar stops at
    // its target of 0.6.
    progress->animationCurve = AnimationCurve::Linear(0, 0, 1, 1.5f);
    progress->Sample(1, true);
    EXPECT_FLOAT_EQ(bar->Value(), 0.6f);

    auto* free = TweenFloatValue::Begin(*CreateObject("Free"), 1, 0, 10);
    free->animationCurve = AnimationCurve::Linear(0, 0, 1, 1.5f);
    // Nothing clamps a free value: 0 + 10 * 1.5 = 15.
    free->Sample(1, true);
    EXPECT_FLOAT_EQ(free->CurrentValue(), 15);
}

TEST_F(GameTweenersTest, TextureScrollKeepsTheRestOfTheRectangle) {
    SceneObject* go = CreateObject("Water");
    auto* texture = go->AddComponent<TextureImage>();
    texture->SetUvRect({0.1f, 0.2f, 0.5f, 0.25f});
    TweenU::Begin(*go, 0, 0.7f);
    EXPECT_EQ(texture->UvRect(), (Rect{0.7f, 0.2f, 0.5f, 0.25f}));
    TweenV::Begin(*go, 0, 0.9f);
    EXPECT_EQ(texture->UvRect(), (Rect{0.7f, 0.9f, 0.5f, 0.25f}));
    // Starts from the offset the two calls above left, so halfway to zero is 0.35 and 0.45.
    TweenUV* uv = TweenUV::Begin(*go, 1, {0, 0});
    uv->Sample(0.5f, false);
    EXPECT_FLOAT_EQ(texture->UvRect().x, 0.35f);
    EXPECT_FLOAT_EQ(texture->UvRect().y, 0.45f);
    EXPECT_EQ(texture->UvRect().width, 0.5f);
}

}  // namespace
