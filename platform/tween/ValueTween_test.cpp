/*
 * Plays single tweens on a test engine against a probe that stores the value and logs the writes.
 * The tests cover when the start value is read, the exact landing on the end, and what delays,
 * pauses, loops and kills do to value and callbacks. The write log matters as much as the value:
 * it shows that a finished or killed tween has stopped writing, which an unchanged value alone
 * would not prove.
 */
#include "platform/tween/ValueTween.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/TestEngine.h"
#include "platform/tween/TweenManager.h"

using namespace platform;
using platform::testing::TestEngine;

namespace {

// A float behind a getter and setter that records every write.
struct Probe {
    float value = 0;
    std::vector<float> writes;
    // The closures hold the probe's address, so a probe must stay where it is and outlive the
    // calls its tween makes.
    TweenGetter<float> Getter() {
        return [this] { return value; };
    }
    TweenSetter<float> Setter() {
        return [this](float v) {
            value = v;
            writes.push_back(v);
        };
    }
};

class ValueTweenTest : public ::testing::Test {
protected:
    TestEngine engine;
    TweenManager& tweens = TweenManager::Of(*engine);
    Probe probe;

    // Linear easing lets a test read the expected value straight from the elapsed share of the
    // duration.
    std::shared_ptr<FloatTween> Linear(float end, float duration) {
        auto t = tweens.To<float>(probe.Getter(), probe.Setter(), end, duration);
        t->SetEase(Ease::Linear);
        return t;
    }
    // Frames of a quarter second keep the expected values exact.
    void Quarter(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine->StepBy(0.25);
    }
};

}  // namespace

TEST_F(ValueTweenTest, EndsExactlyOnTheFrameItsTimeEndsAndCompletesOnce) {
    // 0.15 s at 60 frames a second is nine frames. From 3.3 to 0.7, start + (end - start) * 1 misses
    // the end by a rounding step.
    probe.value = 3.3f;
    int completed = 0, killed = 0;
    tweens.To<float>(probe.Getter(), probe.Setter(), 0.7f, 0.15f)
        ->SetEase(Ease::InOutCubic)
        .OnComplete([&] { ++completed; })
        .OnKill([&] { ++killed; });
    // Eight frames are about 0.133 s, so the value must still be short of the end, which here
    // means above it, as the tween runs downwards.
    engine->StepFrames(8);
    EXPECT_GT(probe.value, 0.7f);
    EXPECT_EQ(completed, 0);
    // 0.15f is slightly more than 0.15, yet the ninth frame is expected to end the tween and not
    // leave a sliver for a tenth.
    engine->Step();
    EXPECT_EQ(probe.value, 0.7f);
    EXPECT_EQ(completed, 1);
    // OnKill is called for a tween that ends by itself too, not just for one that is stopped.
    EXPECT_EQ(killed, 1);
    size_t writes = probe.writes.size();
    // One write per frame: landing on the end replaces the ninth eased value and does not come on
    // top of it.
    EXPECT_EQ(writes, 9u);
    engine->StepFrames(5);
    EXPECT_EQ(probe.writes.size(), writes);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(ValueTweenTest, StartsFromTheValueTheGetterHasWhenItStarts) {
    probe.value = 1;
    auto t = Linear(3, 1);
    probe.value = 2;  // changed after the tween was made, before it ran
    Quarter();
    EXPECT_EQ(t->StartValue(), 2.0f);
    // A quarter of the way from 2 to 3. Had the start been read when the tween was made, this
    // would be 1.5.
    EXPECT_FLOAT_EQ(probe.value, 2.25f);
}

TEST_F(ValueTweenTest, DefaultEasingIsUsedWithoutSetEase) {
    auto t = tweens.To<float>(probe.Getter(), probe.Setter(), 1, 1);
    EXPECT_EQ(t->GetEase(), kDefaultEase);
    Quarter(2);
    EXPECT_FLOAT_EQ(probe.value, EaseFactor(kDefaultEase, 0.5f));
}

TEST_F(ValueTweenTest, DelayPostponesTheStartAndTheStartValueIsReadAfterIt) {
    int started = 0;
    auto t = Linear(10, 1);
    t->SetDelay(0.5f).OnStart([&] { ++started; });
    // The first frame falls inside the delay, so neither the start callback nor the setter may
    // run.
    Quarter();
    EXPECT_TRUE(probe.writes.empty());
    EXPECT_FALSE(t->IsStarted());
    probe.value = 6;  // during the delay
    // This frame reaches 0.5 s, where the delay ends: the tween starts and writes its start value,
    // 6, at once. Half a second later it is half way to 10, at 8.
    Quarter();
    EXPECT_EQ(started, 1);
    EXPECT_EQ(t->StartValue(), 6.0f);
    EXPECT_EQ(probe.value, 6.0f);
    Quarter(2);
    EXPECT_FLOAT_EQ(probe.value, 8.0f);
    Quarter(2);
    EXPECT_EQ(probe.value, 10.0f);
    EXPECT_TRUE(t->IsComplete());
    EXPECT_EQ(started, 1);
}

TEST_F(ValueTweenTest, ZeroDurationJumpsToTheEndOnItsFirstStep) {
    int completed = 0;
    auto t = tweens.To<float>(probe.Getter(), probe.Setter(), 5, 0);
    t->OnComplete([&] { ++completed; });
    // Making the tween writes nothing, even with no duration; the jump waits for the first step.
    EXPECT_TRUE(probe.writes.empty());
    engine->Step();
    // A single write also shows that the start value is not written before the end.
    EXPECT_EQ(probe.writes, std::vector<float>{5});
    EXPECT_EQ(completed, 1);
}

TEST_F(ValueTweenTest, KillStopsUpdatesAndKillWithCompleteJumpsToTheEndOnce) {
    struct Case {
        bool complete;
        bool duringDelay;
        float expected;  // value after the kill
        int completions;
    };
    // Without a delay, the kill comes at a quarter of the way, at 2.5. In the last case the tween
    // is still waiting out a 5 s delay, and completing it must bring it to 10 all the same.
    for (const Case& c : {Case{false, false, 2.5f, 0}, Case{true, false, 10, 1}, Case{true, true, 10, 1}}) {
        Probe p;
        int completed = 0, killed = 0;
        auto t = tweens.To<float>(p.Getter(), p.Setter(), 10, 1);
        t->SetEase(Ease::Linear).SetDelay(c.duringDelay ? 5.0f : 0.0f);
        t->OnComplete([&] { ++completed; }).OnKill([&] { ++killed; });
        Quarter();
        t->Kill(c.complete);
        // The repeated kill must do nothing: the counts below allow one completion at most and
        // exactly one OnKill.
        t->Kill(c.complete);
        EXPECT_EQ(p.value, c.expected) << c.complete << c.duringDelay;
        size_t writes = p.writes.size();
        Quarter(8);
        EXPECT_EQ(p.writes.size(), writes);
        EXPECT_EQ(completed, c.completions);
        EXPECT_EQ(killed, 1);
        EXPECT_EQ(t->IsComplete(), c.complete);
        EXPECT_FALSE(t->IsActive());
    }
}

TEST_F(ValueTweenTest, PausedTweenKeepsItsTime) {
    auto t = Linear(4, 1);
    Quarter();
    t->Pause();
    // If paused time counted, the tween would have 1.25 s behind it after the next frame and stand
    // at its end, 4, instead of half way at 2.
    Quarter(3);
    EXPECT_FLOAT_EQ(probe.value, 1);
    t->Play();
    Quarter();
    EXPECT_FLOAT_EQ(probe.value, 2);
}

TEST_F(ValueTweenTest, LoopsRestartOrGoBackAndForth) {
    struct Case {
        LoopType type;
        int loops;
        std::vector<float> values;  // after each quarter second of a 0.5 s tween from 0 to 4
    };
    // At 0.5 s a restarting tween already shows the start of its second loop, 0, while a yoyo
    // turns round at 4. An even number of yoyo loops ends on the start value, an odd number on the
    // end value. The last value in each list comes from a frame after the end and repeats the one
    // before.
    const Case cases[] = {
        {LoopType::Restart, 2, {2, 0, 2, 4, 4}},
        {LoopType::Yoyo, 2, {2, 4, 2, 0, 0}},
        {LoopType::Yoyo, 3, {2, 4, 2, 0, 2, 4, 4}},
    };
    for (const Case& c : cases) {
        Probe p;
        auto t = tweens.To<float>(p.Getter(), p.Setter(), 4, 0.5f);
        t->SetEase(Ease::Linear).SetLoops(c.loops, c.type);
        std::vector<float> seen;
        for (size_t i = 0; i < c.values.size(); ++i) {
            Quarter();
            seen.push_back(p.value);
        }
        EXPECT_EQ(seen, c.values) << c.loops;
        EXPECT_TRUE(t->IsComplete());
    }
}

TEST_F(ValueTweenTest, EndlessLoopsRunUntilKilled) {
    int completed = 0;
    auto t = Linear(4, 0.5f);
    t->SetLoops(-1, LoopType::Yoyo).OnComplete([&] { ++completed; });
    // Ten seconds are twenty loops, so the tween is back at 0 here.
    Quarter(40);
    EXPECT_TRUE(t->IsActive());
    EXPECT_EQ(completed, 0);
    // Endless loops have no last one to finish, so completing goes to the end value, 4, even for a
    // yoyo.
    t->Kill(true);
    EXPECT_EQ(probe.value, 4);
    EXPECT_EQ(completed, 1);
}

TEST_F(ValueTweenTest, FromAndRelative) {
    probe.value = 3;
    auto t = Linear(2, 1);
    // From wins over the getter, whose 3 is ignored. The end is then 1 + 2 = 3, and half way there
    // is 2.
    t->From(1).SetRelative();
    Quarter(2);
    EXPECT_FLOAT_EQ(probe.value, 2);  // from 1 towards 1 + 2
    Quarter(2);
    EXPECT_EQ(probe.value, 3.0f);
    // Once started, a relative tween reports the absolute end and not the offset of 2 it was
    // given.
    EXPECT_EQ(t->EndValue(), 3.0f);
}

TEST_F(ValueTweenTest, VectorAndColourTweensMoveEveryComponent) {
    Vector2 v2{1, 2};
    Vector3 v3{0, 0, 0};
    Color c{0, 0, 0, 0};
    // The returned pointers are dropped, yet the tweens must go on running.
    tweens.To([&] { return v2; }, [&](Vector2 v) { v2 = v; }, Vector2{3, -2}, 1)->SetEase(Ease::Linear);
    tweens.To([&] { return v3; }, [&](Vector3 v) { v3 = v; }, Vector3{4, 8, -4}, 1)->SetEase(Ease::Linear);
    tweens.To([&] { return c; }, [&](Color v) { c = v; }, Color{1, 0.5f, 0.25f, 1}, 1)->SetEase(Ease::Linear);
    // The halves of these numbers are exact in binary, so the components can be compared for
    // equality.
    Quarter(2);
    EXPECT_EQ(v2, (Vector2{2, 0}));
    EXPECT_EQ(v3, (Vector3{2, 4, -2}));
    EXPECT_EQ(c, (Color{0.5f, 0.25f, 0.125f, 0.5f}));
    Quarter(2);
    EXPECT_EQ(v2, (Vector2{3, -2}));
    EXPECT_EQ(v3, (Vector3{4, 8, -4}));
    EXPECT_EQ(c, (Color{1, 0.5f, 0.25f, 1}));
}

TEST_F(ValueTweenTest, OvershootingEasingPassesTheEndAndStillLandsOnIt) {
    float peak = 0;
    tweens
        .To<float>(
            probe.Getter(),
            [&](float v) {
                probe.value = v;
                // The overshoot happens on the way and is gone by the last frame, so the highest
                // value has to be caught in the setter.
                peak = std::max(peak, v);
            },
            1, 1)
        ->SetEase(Ease::OutBack);
    engine->StepSeconds(1);
    EXPECT_GT(peak, 1.0f);
    EXPECT_EQ(probe.value, 1.0f);
}

TEST_F(ValueTweenTest, TweenWithoutASetterIsDroppedWithAWarning) {
    auto t = tweens.To<float>(probe.Getter(), nullptr, 1, 1);
    // The missing setter is noticed when the tween starts, on its first step, and not when it is
    // made.
    engine->Step();
    EXPECT_TRUE(t->IsKilled());
    EXPECT_TRUE(engine.Log().AnyContains("without a getter or setter"));
}

TEST_F(ValueTweenTest, KillingItselfFromItsSetterIsSafe) {
    std::shared_ptr<FloatTween> t;
    std::vector<std::string> seen;
    // The setter keeps state of its own, used after the kill: it must outlive its own call.
    std::string name = "a setter with a name too long for any small-buffer storage";
    // The tween is captured by reference because the pointer is only filled in after the setter
    // has been built. The name is captured by copy, so it lives inside the setter itself.
    t = tweens.To<float>(
        probe.Getter(),
        [&t, &seen, name](float) {
            t->Kill();
            // If the kill destroyed the setter at once, this would read a string already freed.
            seen.push_back(name);
        },
        1, 1);
    t->OnComplete([] { FAIL() << "a killed tween completed"; });
    // Four frames are the tween's whole second. One entry in the list shows that the setter was
    // not called again after the kill.
    Quarter(4);
    EXPECT_EQ(seen, std::vector<std::string>{name});
    EXPECT_TRUE(t->IsKilled());
}
