/*
 * Plays sequences on a test engine and checks the values written, the order in which parts start
 * and end, and when a sequence counts as complete. The parts made by the fixture drive one shared
 * float and log to one shared trace. A start line in the trace therefore shows what the part
 * before it left behind, which is how the hand-over between parts is checked. Time moves only
 * through engine steps, so a test decides exactly which places on the timeline a frame crosses.
 */
#include "platform/tween/TweenSequence.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/TestEngine.h"
#include "platform/tween/TweenManager.h"

using namespace platform;
using platform::testing::TestEngine;

namespace {

class TweenSequenceTest : public ::testing::Test {
protected:
    TestEngine engine;
    TweenManager& tweens = TweenManager::Of(*engine);
    float value = 0;
    std::vector<std::string> trace;

    // Linear easing makes the expected values plain fractions of the way. The trace lines carry
    // the value at that moment as std::to_string prints it, with six decimals, so 1 reads
    // "1.000000".
    std::shared_ptr<FloatTween> To(float end, float duration, const std::string& name) {
        auto t = tweens.To<float>([this] { return value; }, [this](float v) { value = v; }, end, duration);
        t->SetEase(Ease::Linear)
            .OnStart([this, name] { trace.push_back(name + " start " + std::to_string(value)); })
            .OnComplete([this, name] { trace.push_back(name + " end " + std::to_string(value)); });
        return t;
    }
    // 0.25 has an exact binary form, so summed frames land exactly on places such as 0.5 and 1
    // instead of just beside them.
    void Quarter(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine->StepBy(0.25);
    }
};

}  // namespace

TEST_F(TweenSequenceTest, PartsRunInOrderWithTheirPausesAndEachStartsWhereTheLastLeftOff) {
    // A pulse as the busy spinner plays it: wait, grow, hold, shrink.
    value = 1;
    int completed = 0;
    auto seq = tweens.NewSequence();
    seq->AppendInterval(0.5f)
        .Append(To(2, 0.5f, "grow"))
        .AppendInterval(0.5f)
        .Append(To(1, 0.5f, "shrink"))
        .OnComplete([&] { ++completed; });
    EXPECT_FLOAT_EQ(seq->Duration(), 2);
    std::vector<float> values;
    // The places are 0.5, 1, 1.5 and 2 s. Frame 2 reaches 0.5 s, where growing starts and still
    // shows 1; frame 3 is half way at 1.5; frame 4 ends on 2. Frames 5 and 6 hold, 7 and 8 shrink,
    // and the ninth lies past the end and must change nothing.
    for (int i = 0; i < 9; ++i) {
        Quarter();
        values.push_back(value);
    }
    EXPECT_EQ(values, (std::vector<float>{1, 1, 1.5f, 2, 2, 2, 1.5f, 1, 1}));
    EXPECT_EQ(trace, (std::vector<std::string>{"grow start 1.000000", "grow end 2.000000",
                                               "shrink start 2.000000", "shrink end 1.000000"}));
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(seq->IsComplete());
    EXPECT_EQ(tweens.ActiveCount(), 0);
}

TEST_F(TweenSequenceTest, OneLongFrameRunsEveryPartAndCallbackOnceInOrder) {
    int completed = 0;
    auto seq = tweens.NewSequence();
    // The callback appended at 1 s shares its place with the start of "b" but was added first, so
    // it still reads 1. The one inserted at 0.5 s is added last, yet runs between the start and
    // the end of "a", because place counts before order of adding.
    seq->Append(To(1, 1, "a"))
        .AppendCallback([&] { trace.push_back("call " + std::to_string(value)); })
        .Append(To(3, 1, "b"))
        .InsertCallback(0.5f, [&] { trace.push_back("half"); })
        .OnComplete([&] { ++completed; });
    engine->StepBy(10);
    // A second long frame shows that nothing runs again once the sequence is over.
    engine->StepBy(10);
    EXPECT_EQ(trace, (std::vector<std::string>{"a start 0.000000", "half", "a end 1.000000", "call 1.000000",
                                               "b start 1.000000", "b end 3.000000"}));
    EXPECT_EQ(value, 3.0f);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenSequenceTest, JoinedAndInsertedPartsRunAlongside) {
    float joined = 0, inserted = 0;
    auto seq = tweens.NewSequence();
    // The joined tween shares the place of "main", 0.5 s, and ends with it at 1.5 s. The inserted
    // one is placed from the start of the sequence, not from the last part, so it runs from 1 s to
    // 2 s and sets the total length.
    seq->AppendInterval(0.5f)
        .Append(To(4, 1, "main"))
        .Join(tweens.To([&] { return joined; }, [&](float v) { joined = v; }, 8.0f, 1)->SetEase(Ease::Linear))
        .Insert(1, tweens.To([&] { return inserted; }, [&](float v) { inserted = v; }, 2.0f, 1)
                       ->SetEase(Ease::Linear));
    Quarter(4);  // 1 s: half way through the first two, the third just starting
    EXPECT_FLOAT_EQ(value, 2);
    EXPECT_FLOAT_EQ(joined, 4);
    EXPECT_EQ(inserted, 0.0f);
    Quarter(2);
    EXPECT_EQ(value, 4.0f);
    EXPECT_EQ(joined, 8.0f);
    EXPECT_FLOAT_EQ(inserted, 1);
    EXPECT_FALSE(seq->IsComplete());
    Quarter(2);
    EXPECT_EQ(inserted, 2.0f);
    EXPECT_TRUE(seq->IsComplete());
}

TEST_F(TweenSequenceTest, PartDelaysAndTheSequenceDelayShiftTheTimeline) {
    auto part = To(4, 1, "part");
    part->SetDelay(0.5f);
    auto seq = tweens.NewSequence();
    // The part's own delay lies inside the timeline, so the length is 0.5 + 1 = 1.5 s. The
    // sequence's delay comes before its clock starts and is not part of Duration().
    seq->Append(part).SetDelay(0.5f);
    EXPECT_FLOAT_EQ(seq->Duration(), 1.5f);
    // After 1 s, half went to the sequence's delay and half to the part's, so the part is only now
    // starting. Two more frames bring it half way, to 2.
    Quarter(4);
    EXPECT_EQ(value, 0.0f);
    Quarter(2);
    EXPECT_FLOAT_EQ(value, 2);
    Quarter(2);
    EXPECT_EQ(value, 4.0f);
    EXPECT_TRUE(seq->IsComplete());
}

TEST_F(TweenSequenceTest, KillStopsThePartsAndKillWithCompleteFinishesThem) {
    for (bool complete : {false, true}) {
        trace.clear();
        value = 0;
        int called = 0, completed = 0;
        auto first = To(1, 1, "a");
        auto second = To(3, 1, "b");
        auto seq = tweens.NewSequence();
        seq->Append(first).AppendCallback([&] { ++called; }).Append(second).OnComplete([&] { ++completed; });
        // Half a second in, "a" is half way at 0.5, and neither the callback nor "b" has been
        // reached.
        Quarter(2);
        // With completion, the kill plays out what is left in order: the end of "a", the callback,
        // then all of "b". Without it, the value stays where it was.
        seq->Kill(complete);
        float after = value;
        // Three seconds are longer than the whole 2 s timeline, so a part still being driven would
        // show up as a changed value.
        Quarter(12);
        EXPECT_EQ(value, after);
        EXPECT_FALSE(first->IsActive());
        EXPECT_FALSE(second->IsActive());
        if (complete) {
            EXPECT_EQ(value, 3.0f);
            EXPECT_EQ(called, 1);
            EXPECT_EQ(completed, 1);
            EXPECT_EQ(trace, (std::vector<std::string>{"a start 0.000000", "a end 1.000000",
                                                       "b start 1.000000", "b end 3.000000"}));
        } else {
            EXPECT_FLOAT_EQ(value, 0.5f);
            EXPECT_EQ(called, 0);
            EXPECT_EQ(completed, 0);
            // Killing the sequence also kills a part that had not started yet.
            EXPECT_TRUE(second->IsKilled());
        }
    }
}

TEST_F(TweenSequenceTest, PartsThatCannotBePlacedAreRefused) {
    auto running = To(1, 1, "running");
    // This frame starts the tween, which is what makes it unfit for a sequence.
    Quarter();
    auto seq = tweens.NewSequence();
    seq->Append(running);
    seq->Append(*seq);
    auto placed = To(1, 1, "placed");
    auto other = tweens.NewSequence();
    other->Append(placed);
    seq->Append(placed);
    EXPECT_EQ(seq->PartCount(), 0);
    EXPECT_EQ(engine.Log().Count("A tween that has run cannot be placed in a sequence"), 1);
    EXPECT_EQ(engine.Log().Count("A sequence cannot hold itself"), 1);
    EXPECT_EQ(engine.Log().Count("A tween already placed in a sequence cannot be placed again"), 1);

    // A pause moves the end of the timeline without adding an entry, so the part count stays 0. It
    // also gives the sequence a length of 1 s, so that it is started but not over after the next
    // frame.
    seq->AppendInterval(1);
    Quarter();
    seq->Append(To(1, 1, "late"));
    EXPECT_EQ(seq->PartCount(), 0);
    EXPECT_TRUE(
        engine.Log().Contains("A sequence that has started or is placed in another cannot take new parts"));
}

TEST_F(TweenSequenceTest, NestedSequenceRunsInsideItsParent) {
    auto inner = tweens.NewSequence();
    // The inner sequence is 1 s long, so the outer one is 0.5 + 1 + 0.5 = 2 s.
    inner->Append(To(2, 0.5f, "in1")).Append(To(0, 0.5f, "in2"));
    auto outer = tweens.NewSequence();
    outer->AppendInterval(0.5f).Append(inner).Append(To(5, 0.5f, "after"));
    EXPECT_FLOAT_EQ(outer->Duration(), 2);
    // At 0.75 s the inner clock stands at 0.25 s, half way through "in1" from 0 to 2.
    Quarter(3);
    EXPECT_FLOAT_EQ(value, 1);
    Quarter(5);
    EXPECT_EQ(value, 5.0f);
    EXPECT_TRUE(inner->IsComplete());
    EXPECT_TRUE(outer->IsComplete());
}

TEST_F(TweenSequenceTest, DelayedCallRunsOnceAfterItsTime) {
    int calls = 0;
    tweens.DelayedCall(0.5f, [&] { ++calls; });
    // A quarter second is too early; the second frame reaches 0.5 s exactly and makes the call.
    Quarter();
    EXPECT_EQ(calls, 0);
    Quarter();
    EXPECT_EQ(calls, 1);
    Quarter(4);
    EXPECT_EQ(calls, 1);
}
