/*
 * Checks the arithmetic, transform, file, log and timed helpers of MiscUtilities through one
 * fixture that owns a test engine. Plain helpers are called directly and compared with fixed
 * answers, and the engine's log is read back where a warning or a refusal is part of the result.
 * Helpers that take time return tasks: a test hands the task to CoroutineHub, steps the engine,
 * then looks at counters, the listener volume or the GUI commands of the last frame. Log lines
 * pile up between calls, so several tests clear the log before a call whose messages they inspect.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "game/services/CoroutineHub.h"
#include "game/services/MiscUtilities.h"
#include "platform/core/Files.h"
#include "platform/engine/Animation.h"
#include "platform/engine/Audio.h"
#include "platform/engine/ImmediateGui.h"
#include "platform/engine/SceneManager.h"
#include "platform/testing/TestEngine.h"

using platform::LogLevel;
using platform::Vector3;

namespace {

class MiscUtilitiesGeneric : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so each one runs against an engine of
    // its own.
    platform::testing::TestEngine engine;
};

TEST_F(MiscUtilitiesGeneric, AnglesAndMagnitudes) {
    // The wrapped range leaves out -180 and includes 180: 181 - 360 = -179, while -540 + 2 * 360 =
    // 180. Inputs more than one turn away must wrap as well, as in 719 - 2 * 360 = -1.
    const std::pair<float, float> degrees[] = {{180, 180}, {181, -179}, {360, 0},  {-90, -90},
                                               {540, 180}, {-540, 180}, {719, -1}, {0, 0}};
    for (auto [raw, wrapped] : degrees)
        EXPECT_FLOAT_EQ(MiscUtilities::WrapDegree(raw), wrapped) << raw;
    Vector3 euler{370, -10, 200};
    // The vector is changed in place, one axis at a time: 370 becomes 10, -10 is already in range,
    // and 200 becomes -160.
    MiscUtilities::WrapEulerAngle(euler);
    EXPECT_EQ(euler, Vector3(10, -10, -160));

    // The answer keeps its sign; the absolute value serves for the comparison alone. On this tie
    // AbsMax gives its first argument and AbsMin its second, so the order of the arguments
    // matters.
    EXPECT_EQ(MiscUtilities::AbsMax(-3, 3), -3);
    EXPECT_EQ(MiscUtilities::AbsMin(-3, 3), 3);
    EXPECT_EQ(MiscUtilities::AbsMax(-3.0f, 3.0f), -3.0f);
    EXPECT_EQ(MiscUtilities::AbsMin(-3.0f, 3.0f), 3.0f);
    EXPECT_EQ(MiscUtilities::AbsMax(2, -5), -5);
    EXPECT_EQ(MiscUtilities::AbsMin(2.0f, -5.0f), 2.0f);
    // The smallest int has no positive counterpart in an int, so a comparison through a plain int
    // abs would overflow. It must still count as larger in magnitude than 5.
    EXPECT_EQ(MiscUtilities::AbsMax(std::numeric_limits<int>::min(), 5), std::numeric_limits<int>::min());

    // One shared bit is enough: 6 & 3 is 2, which is true, while 4 & 3 is 0.
    EXPECT_TRUE(MiscUtilities::BitFlagAnd(6, 3));
    EXPECT_FALSE(MiscUtilities::BitFlagAnd(4, 3));
    EXPECT_TRUE(MiscUtilities::IsInvalidFloat(std::nanf("")));
    EXPECT_TRUE(MiscUtilities::IsInvalidVector({0, -std::numeric_limits<float>::infinity(), 0}));
    EXPECT_FALSE(MiscUtilities::IsInvalidVector({1, 2, 3}));
    Vector3 clamped;
    MiscUtilities::ClampVector({-5, 5, 0.5f}, {0, 0, 0}, {1, 1, 1}, clamped);
    EXPECT_EQ(clamped, Vector3(0, 1, 0.5f));
    // Truncation goes down to a multiple of the base, not toward zero, so -1 gives -5 where
    // integer division would give 0.
    EXPECT_EQ(MiscUtilities::TruncateWithBase(17, 5), 15);
    EXPECT_EQ(MiscUtilities::TruncateWithBase(-1, 5), -5);
}

TEST_F(MiscUtilitiesGeneric, WrapIntAndSnapToStepAnswerZeroWithAWarningWhereTheyCannotDivide) {
    struct Case {
        int subject, max, min, result;
        // Null means that the call must leave the log empty, not merely that the text is of no
        // interest.
        const char* warning;
    };
    // The upper bound is exclusive and the result is never negative here: -7 = -2 * 5 + 3 gives 3,
    // and -5 gives 0 rather than 5. A nonzero lower bound or an upper bound of zero or less gives
    // 0 with a warning.
    const Case cases[] = {
        {-1, 5, 0, 4, nullptr},
        {-7, 5, 0, 3, nullptr},
        {-5, 5, 0, 0, nullptr},
        {12, 5, 0, 2, nullptr},
        {3, 5, 2, 0, "Not implemented yet!!"},
        {3, -5, 0, 0, "Positive integer only!!"},
        {3, 5, -1, 0, "Positive integer only!!"},
        {3, 0, 0, 0, "Positive integer only!!"},
        {std::numeric_limits<int>::min(), 7, 0, 5, nullptr},  // -2147483648 = -306783379 * 7 + 5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subject);
        // Without this, a warning from an earlier row would break the empty-log check of a later
        // one.
        engine.Log().Clear();
        EXPECT_EQ(MiscUtilities::WrapInt(c.subject, c.max, c.min), c.result);
        if (c.warning)
            EXPECT_TRUE(engine.Log().Contains(LogLevel::Warning, c.warning)) << engine.Log().Dump();
        else
            EXPECT_TRUE(engine.Log().Lines().empty());
    }

    struct Snap {
        float subject, min, max;
        int steps;
        float result;
    };
    // The step is the range divided by the step count, and ties go to the even step. For 0.75 in 0
    // to 1 with 2 steps, the step is 0.5, so 1.5 steps round to 2 and give 1. For 0.3 in 0 to 10
    // with 5 steps, the step is 2, so 0.15 steps round to 0.
    const Snap snaps[] = {
        {0.25f, 0, 1, 2, 0},                    // half a step rounds to the even step
        {0.75f, 1, 0, 2, 1},                    // bounds in either order; 1.5 steps to 2
        {1.25f, 0, 1, 2, 1},                    // 2.5 steps to 2
        {1.75f, 0, 1, 2, 2},                    // 3.5 steps to 4: not clamped
        {-0.25f, 0, 1, 2, 0},                   // -0.5 to 0
        {0.3f, 0, 10, 5, 0},  {7, 3, 3, 4, 3},  // an empty range has one value
    };
    for (const Snap& s : snaps)
        EXPECT_FLOAT_EQ(MiscUtilities::SnapToStep(s.subject, s.min, s.max, s.steps), s.result) << s.subject;
    engine.Log().Clear();
    EXPECT_EQ(MiscUtilities::SnapToStep(0.5f, 0, 1, 0), 0);
    EXPECT_TRUE(engine.Log().Contains(LogLevel::Warning, "SnapToStep needs at least one step"));
}

TEST_F(MiscUtilitiesGeneric, PlacementsAndRandomVectors) {
    // The parent's offset and scale make the source's world and local positions differ, so the two
    // copy helpers can be told apart.
    platform::SceneObject* parent = platform::CreateObject("Parent");
    parent->GetTransform().SetLocalPosition({10, 0, 0});
    parent->GetTransform().SetLocalScale({2, 2, 2});
    platform::SceneObject* source = platform::CreateObject("Source", parent);
    source->GetTransform().SetLocalPosition({1, 2, 3});
    source->GetTransform().SetLocalEulerAngles({0, 90, 0});
    source->GetTransform().SetLocalScale({3, 3, 3});
    platform::SceneObject* target = platform::CreateObject("Target");
    target->GetTransform().SetLocalScale({5, 5, 5});

    MiscUtilities::CopyTransformationExceptScale(*target, *source);
    // The world position is copied: 10 + 2 * 1 = 12, 2 * 2 = 4 and 2 * 3 = 6. The target keeps its
    // own scale of 5.
    EXPECT_EQ(target->GetTransform().Position(), Vector3(12, 4, 6));
    EXPECT_EQ(target->GetTransform().LocalScale(), Vector3(5, 5, 5));
    // This form copies the local values as they stand, so the source's parent has no part in the
    // result and the scale is overwritten too.
    MiscUtilities::CopyLocalTransformation(*target, *source);
    EXPECT_EQ(target->GetTransform().LocalPosition(), Vector3(1, 2, 3));
    EXPECT_EQ(target->GetTransform().LocalScale(), Vector3(3, 3, 3));
    MiscUtilities::ResetLocalTransformation(*target);
    EXPECT_EQ(target->GetTransform().LocalPosition(), Vector3::Zero());
    EXPECT_EQ(target->GetTransform().LocalRotation(), platform::Quaternion::Identity());
    EXPECT_EQ(target->GetTransform().LocalScale(), Vector3::One());

    for (int i = 0; i < 50; ++i) {
        Vector3 v;
        MiscUtilities::RandomVector({-1, 2, 5}, {1, 3, 5}, v);
        // Both bounds are accepted, and where they are equal, as on z, the component must be
        // exactly that value.
        EXPECT_TRUE(v.x >= -1 && v.x <= 1 && v.y >= 2 && v.y <= 3 && v.z == 5);
    }
}

TEST_F(MiscUtilitiesGeneric, ShuffleKeepsTheElementsAndSwapExchanges) {
    // Lists with nothing to exchange must pass through unchanged.
    std::vector<int> none, one{7};
    MiscUtilities::RandomShuffle(none);
    MiscUtilities::RandomShuffle(one);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(one, std::vector<int>{7});

    // Every element reaches every place over many shuffles of a short list.
    std::vector<std::vector<int>> seenAt(4, std::vector<int>(4, 0));
    // An even shuffle puts an element in a given place about 400 / 4 = 100 times. The limit of 40
    // lies far below that, so chance hardly ever fails the test, while a place that is never or
    // rarely reached does.
    for (int round = 0; round < 400; ++round) {
        std::vector<int> list{0, 1, 2, 3};
        MiscUtilities::RandomShuffle(list);
        // Sorting a copy shows a lost or doubled element and leaves the shuffled order in place
        // for the counts below.
        std::vector<int> sorted = list;
        std::sort(sorted.begin(), sorted.end());
        ASSERT_EQ(sorted, (std::vector<int>{0, 1, 2, 3}));
        for (int place = 0; place < 4; ++place)
            ++seenAt[list[place]][place];
    }
    for (auto& places : seenAt)
        for (int count : places)
            EXPECT_GT(count, 40);

    std::vector<std::string> names{"a", "b", "c"};
    MiscUtilities::Swap(names, 0, 2);
    EXPECT_EQ(names, (std::vector<std::string>{"c", "b", "a"}));
    float x = 1, y = 2;
    MiscUtilities::Swap(x, y);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(y, 1);
}

TEST_F(MiscUtilitiesGeneric, LogLinesAndTimeLabels) {
    MiscUtilities::Log("x", "");
    MiscUtilities::Log("ready", "#00ff00");
    EXPECT_TRUE(engine.Log().Contains(LogLevel::Info, "x"));
    EXPECT_TRUE(engine.Log().Contains(LogLevel::Info, "<color=#00ff00>ready</color>"));

    // A fixed clock makes 26 December 2026 today. A time on that day is shown as a padded hour and
    // minute, another day as month and day without padding, and the year does not appear.
    platform::DateTime::SetClock([] { return platform::DateTime::FromParts(2026, 12, 26, 18, 30); });
    EXPECT_EQ(MiscUtilities::ShowRestTime(platform::DateTime::FromParts(2026, 12, 26, 7, 5)), "07:05");
    EXPECT_EQ(MiscUtilities::ShowRestTime(platform::DateTime::FromParts(2019, 3, 9, 7, 5)), "3/9");
    EXPECT_EQ(MiscUtilities::ShowRestTime(platform::DateTime::FromParts(2026, 12, 27, 0, 0)), "12/27");
    // The clock is set through a static function, not on the fixture's engine, so the test hands
    // it back empty before it ends.
    platform::DateTime::SetClock({});
}

TEST_F(MiscUtilitiesGeneric, SaveTextureToFileReplacesTheFileAndRefusesPathsOutside) {
    platform::PixelTexture big(64, 64), small(2, 2);
    big.Fill({10, 20, 30, 255});
    small.Fill({200, 0, 0, 255});
    ASSERT_TRUE(MiscUtilities::SaveTextureToFile(&big, "shots/face.png"));
    ASSERT_TRUE(MiscUtilities::SaveTextureToFile(&small, "shots/face.png"));
    const auto bytes = engine->ApplicationData().ReadBytes("shots/face.png");
    ASSERT_TRUE(bytes);
    EXPECT_EQ(*bytes, small.EncodeToPNG());  // no bytes of the bigger picture left behind
    platform::PixelTexture read;
    ASSERT_TRUE(read.LoadImage(*bytes));
    EXPECT_EQ(read.Width(), 2);

    // The paths cover a climb at the start, a climb after a descent, an absolute path, a backslash
    // separator and a drive letter. Each must be refused with a message.
    for (const char* bad :
         {"../escape.png", "shots/../../escape.png", "/tmp/escape.png", "..\\escape.png", "C:/escape.png"}) {
        SCOPED_TRACE(bad);
        engine.Log().Clear();
        EXPECT_FALSE(MiscUtilities::SaveTextureToFile(&small, bad));
        EXPECT_TRUE(engine.Log().AnyContains("refuses")) << engine.Log().Dump();
    }
    EXPECT_FALSE(platform::files::Exists(engine.DataPath() / "escape.png"));
    EXPECT_FALSE(MiscUtilities::SaveTextureToFile(nullptr, "x.png"));
    EXPECT_FALSE(MiscUtilities::SaveTextureToFile(&small, ""));
    EXPECT_TRUE(MiscUtilities::SaveTextureToFile(&small, "a..b.png"));  // dots inside a name are fine

    // A folder where the file should be: the error is logged and the answer is false.
    ASSERT_TRUE(platform::files::CreateFolders(engine->ApplicationData().PathOf("taken.png")));
    engine.Log().Clear();
    EXPECT_FALSE(MiscUtilities::SaveTextureToFile(&small, "taken.png"));
    EXPECT_FALSE(engine.Log().Lines().empty());
    EXPECT_EQ(engine.Log().Lines().back().level, LogLevel::Error);
}

TEST_F(MiscUtilitiesGeneric, DelayedLambdaWaitsGameTime) {
    int calls = 0;
    // The checks at 0.45 and 0.55 seconds stand on either side of the half second delay.
    CoroutineHub::GetInstance()->RunTask(MiscUtilities::DelayedLambda0Arg(0.5f, [&] { ++calls; }));
    engine->StepSeconds(0.45);
    EXPECT_EQ(calls, 0);
    engine->StepSeconds(0.1);
    EXPECT_EQ(calls, 1);
}

// The colours of the fade quads drawn in the last frame.
std::vector<platform::Color> FadeQuads() {
    std::vector<platform::Color> colours;
    // Matching the material as well as the kind leaves out full screen quads drawn by anything
    // else.
    for (const platform::GuiCommand& c : platform::ImmediateGui::Current())
        if (c.kind == platform::GuiCommand::Kind::FullScreenQuad &&
            c.material == MiscUtilities::fadeMaterial())
            colours.push_back(c.materialColor);
    return colours;
}

TEST_F(MiscUtilitiesGeneric, FadeDrawsOverEachFrameUntilItsRealTimeEndsThenFinishes) {
    // The fade materials do not exist until a fade needs them; after one fade both can be read.
    EXPECT_FALSE(MiscUtilities::fadeMaterial());
    int finished = 0;
    engine->GetTime().SetTimeScale(0);  // real time: a paused game still fades
    CoroutineHub::GetInstance()->RunTask(
        MiscUtilities::Fade(0.11f, platform::Color::Clear(), platform::Color::Black(), [&] { ++finished; }));
    std::vector<float> alphas;
    // The twelve frames have to outlast the 0.11 seconds, since the finish callback is counted
    // straight after the loop.
    for (int frame = 0; frame < 12; ++frame) {
        engine->Step();
        for (const platform::Color& c : FadeQuads())
            alphas.push_back(c.a);
    }
    ASSERT_TRUE(MiscUtilities::fadeMaterial());
    EXPECT_EQ(MiscUtilities::fadeMaterial()->shader, "Custom/ScreenFade2");
    EXPECT_EQ(MiscUtilities::textureFadeMaterial()->shader, "Custom/TextureFade");
    EXPECT_EQ(MiscUtilities::textureFadeMaterial()->color(), platform::Color::Clear());
    EXPECT_EQ(finished, 1);
    // One quad a frame from 0, rising, the last one short of the end colour.
    ASSERT_GE(alphas.size(), 4u);
    EXPECT_EQ(alphas.front(), 0);
    for (size_t i = 1; i < alphas.size(); ++i)
        EXPECT_GT(alphas[i], alphas[i - 1]);
    EXPECT_LT(alphas.back(), 1);
    engine->Step();
    EXPECT_TRUE(FadeQuads().empty());
}

TEST_F(MiscUtilitiesGeneric, FadeGlobalSoundMovesTheListenerVolume) {
    platform::SoundListener::SetVolume(1);
    bool finished = false;
    CoroutineHub::GetInstance()->RunTask(
        MiscUtilities::FadeGlobalSound(0.2f, 1, 0, [&] { finished = true; }));
    engine->StepFrames(3);
    // Three frames fall inside the 0.2 second fade, so the volume must lie strictly between its
    // two ends.
    const float during = platform::SoundListener::Volume();
    EXPECT_LT(during, 1);
    EXPECT_GT(during, 0);
    engine->StepSeconds(0.3);
    EXPECT_TRUE(finished);
    const float last = platform::SoundListener::Volume();
    // The closing volume is compared with the earlier one, not with 0: the test does not ask for
    // complete silence.
    EXPECT_LT(last, during);
    engine->StepFrames(3);
    EXPECT_EQ(platform::SoundListener::Volume(), last);  // nothing is set after the end
}

TEST_F(MiscUtilitiesGeneric, DrawQuadCoversTheScreen) {
    platform::ImmediateGui::Current();
    engine->Step();
    // The draw is queued for the end of a frame, and the following step runs it, so its command
    // can be read from the current GUI afterwards.
    platform::ImmediateGui::Current().AtEndOfFrame([] { MiscUtilities::DrawQuad(); });
    engine->Step();
    int quads = 0;
    for (const platform::GuiCommand& c : platform::ImmediateGui::Current())
        if (c.kind == platform::GuiCommand::Kind::FullScreenQuad) {
            ++quads;
            EXPECT_EQ(c.rect.x, 0);
            EXPECT_EQ(c.rect.y, 0);
            EXPECT_GT(c.rect.width, 0);
            EXPECT_GT(c.rect.height, 0);
        }
    EXPECT_EQ(quads, 1);
}

TEST_F(MiscUtilitiesGeneric, PositionToFirstFrameSamplesTheClipOnceAndLeavesItOff) {
    platform::SceneObject* model = platform::CreateObject("Model");
    auto* animation = model->AddComponent<platform::Animation>();
    auto clip = std::make_shared<platform::AnimationClipData>();
    clip->name = "Idle";
    clip->length = 2;
    animation->AddClip(clip);
    // The state starts at 1.5 of 2 seconds, a normalized time of 0.75, so the sampled 0 below
    // proves that the helper rewinds it.
    animation->GetState("Idle")->SetTime(1.5f);
    MiscUtilities::PositionToFirstFrame(*model, clip);
    ASSERT_EQ(animation->LastSample().states.size(), 1u);
    EXPECT_EQ(animation->LastSample().states[0].name, "Idle");
    EXPECT_EQ(animation->LastSample().states[0].weight, 1);
    EXPECT_EQ(animation->LastSample().states[0].normalizedTime, 0);
    // The pose is sampled at full weight, then the state is off again, so the clip does not play
    // on from there.
    EXPECT_FALSE(animation->GetState("Idle")->enabled);

    auto other = std::make_shared<platform::AnimationClipData>();
    other->name = "Run";
    // The count is taken beforehand because the last sample alone could not show whether a further
    // one took place.
    const int samples = animation->SampleCount();
    MiscUtilities::PositionToFirstFrame(*model, other);  // no state of that name
    EXPECT_EQ(animation->SampleCount(), samples);
}

}  // namespace
