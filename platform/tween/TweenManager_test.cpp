/*
 * Drives the manager through whole engine frames instead of calling it directly, so the frame
 * hook, the time scale and object destruction all take part. Most tests step by 0.25 s, which
 * binary floating point holds exactly; sums of such frames carry no error and can be compared with
 * plain equality. Getters and setters work on local variables or scene objects, whose values then
 * show how far a tween has come.
 */
#include "platform/tween/TweenManager.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/SceneManager.h"
#include "platform/testing/TestEngine.h"

using namespace platform;
using platform::testing::TestEngine;

namespace {

// The engine is declared before the reference because members are initialised in that order and Of
// needs a live engine.
class TweenManagerTest : public ::testing::Test {
protected:
    TestEngine engine;
    TweenManager& tweens = TweenManager::Of(*engine);

    void Quarter(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine->StepBy(0.25);
    }
};

}  // namespace

TEST_F(TweenManagerTest, IsTheEnginesSingleInstance) {
    EXPECT_EQ(&TweenManager::Of(*engine), &tweens);
    EXPECT_EQ(engine->Find<TweenManager>(), &tweens);
    EXPECT_EQ(TweenManager::Current(), &tweens);

    // A second engine has its own, stepped by its own frames.
    TestEngine other;
    TweenManager& otherTweens = TweenManager::Of(*other);
    EXPECT_NE(&otherTweens, &tweens);
    float a = 0, b = 0;
    tweens.To<float>([&] { return a; }, [&](float v) { a = v; }, 1, 0.25f);
    otherTweens.To<float>([&] { return b; }, [&](float v) { b = v; }, 1, 0.25f);
    // Just the second engine is stepped: its tween finishes within this one frame, while the first
    // engine's has not moved.
    other->StepBy(0.25);
    EXPECT_EQ(a, 0.0f);
    EXPECT_EQ(b, 1.0f);
}

TEST_F(TweenManagerTest, ScaledTimeFollowsTheTimeScaleAndUnscaledIgnoresIt) {
    float scaled = 0, unscaled = 0;
    tweens.To<float>([&] { return scaled; }, [&](float v) { scaled = v; }, 1, 1)->SetEase(Ease::Linear);
    tweens.To<float>([&] { return unscaled; }, [&](float v) { unscaled = v; }, 1, 1)
        ->SetEase(Ease::Linear)
        .SetUnscaledTime();
    // Two frames at half scale give 2 * 0.25 * 0.5 = 0.25 s of game time against 0.5 s of real
    // time. At scale 0 the game clock stands still and two more frames bring the real one to 1 s.
    // Linear easing makes each value equal its elapsed time.
    engine->GetTime().SetTimeScale(0.5f);
    Quarter(2);
    EXPECT_FLOAT_EQ(scaled, 0.25f);
    EXPECT_FLOAT_EQ(unscaled, 0.5f);
    engine->GetTime().SetTimeScale(0);
    Quarter(2);
    EXPECT_FLOAT_EQ(scaled, 0.25f);
    EXPECT_EQ(unscaled, 1.0f);
}

TEST_F(TweenManagerTest, TweenOfADestroyedTargetStopsCallingItsSetter) {
    SceneObject* object = CreateObject("Dot");
    int writes = 0, completed = 0, killed = 0;
    // The setter reaches the object through a raw pointer: a call after its destruction would be caught.
    tweens
        .To<Vector3>([object] { return object->GetTransform().LocalScale(); },
                     [object, &writes](Vector3 v) {
                         ++writes;
                         object->GetTransform().SetLocalScale(v);
                     },
                     Vector3{2, 2, 2}, 1)
        ->SetTarget(*object)
        .OnComplete([&] { ++completed; })
        .OnKill([&] { ++killed; });
    auto scale = tweens.LocalScaleTo(*object, Vector3{3, 3, 3}, 1);
    auto seq = tweens.NewSequence();
    // The move lasts 1 s and the interval adds another, so the sequence needs eight quarter
    // frames. The steps below make 1 + 1 + 6, and it completes on the last one even though the
    // move was killed on the way.
    seq->Append(tweens.LocalMoveTo(*object, Vector3{1, 0, 0}, 1)).AppendInterval(1);
    Quarter();
    EXPECT_EQ(writes, 1);
    EXPECT_TRUE(tweens.IsTweening(*object));
    Scenes().Destroy(object);
    Quarter();  // still alive in this frame's animation; gone at its end
    // Read after the frame in which the object was still alive, because that frame may write once
    // more.
    int writesBefore = writes;
    Quarter(6);
    EXPECT_EQ(writes, writesBefore);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(killed, 1);
    EXPECT_TRUE(scale->IsKilled());
    // The sequence was not bound to the object: it goes on without its dead part.
    EXPECT_TRUE(seq->IsComplete());
    EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(TweenManagerTest, KillByTargetAndKillAll) {
    SceneObject* a = CreateObject("A");
    SceneObject* b = CreateObject("B");
    tweens.LocalMoveTo(*a, Vector3{4, 0, 0}, 1)->SetEase(Ease::Linear);
    tweens.LocalScaleTo(*a, Vector3{2, 2, 2}, 1);
    tweens.LocalMoveTo(*b, Vector3{4, 0, 0}, 1)->SetEase(Ease::Linear);
    Quarter();
    // Completing puts both tweens of the object on their end values after a quarter of their run,
    // while the other object's tween goes on.
    EXPECT_EQ(tweens.Kill(*a, true), 2);
    EXPECT_EQ(a->GetTransform().LocalPosition(), (Vector3{4, 0, 0}));
    EXPECT_EQ(a->GetTransform().LocalScale(), (Vector3{2, 2, 2}));
    EXPECT_FALSE(tweens.IsTweening(*a));
    EXPECT_TRUE(tweens.IsTweening(*b));
    tweens.KillAll();
    // One more frame shows that the killed tween no longer moves its object: it stays at 4 * 0.25
    // = 1, where the only frame before KillAll left it.
    Quarter();
    EXPECT_EQ(b->GetTransform().LocalPosition(), (Vector3{1, 0, 0}));
    EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(TweenManagerTest, TweenMadeByACallbackStartsOnTheNextFrame) {
    float value = 0;
    auto get = [&] { return value; };
    auto set = [&](float v) { value = v; };
    std::vector<float> seen;
    tweens.To<float>(get, set, 1, 0.25f)->OnComplete([&] {
        tweens.To<float>(get, set, 3, 0.5f)->SetEase(Ease::Linear);
    });
    for (int i = 0; i < 4; ++i) {
        Quarter();
        seen.push_back(value);
    }
    // The first frame ends at 1 and its completion makes the second tween, which reads 1 as its
    // start a frame later. It then covers half of the way to 3, giving 2, and arrives on the third
    // frame. Advanced in the frame that made it, it would have shown 2 first.
    EXPECT_EQ(seen, (std::vector<float>{1, 2, 3, 3}));
}

TEST_F(TweenManagerTest, EngineGoesAwayWithTweensRunning) {
    // Held by pointer so that the engine can be destroyed at a chosen moment, while the variables
    // the callbacks refer to still exist. The 10 s duration keeps the tween running past the
    // single step.
    auto other = std::make_unique<TestEngine>();
    bool killedCalled = false;
    float value = 0;
    TweenManager::Of(**other)
        .To<float>([&] { return value; }, [&](float v) { value = v; }, 1, 10)
        ->OnKill([&] { killedCalled = true; });
    (*other)->Step();
    other.reset();
    EXPECT_FALSE(killedCalled);
}
