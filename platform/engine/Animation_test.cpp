/*
 * Plays animation clips on one scene object inside a test engine and checks which events fire,
 * when they fire and how clip states change. Most tests add clips built by the small helpers to
 * the fixture's player, start them, move time on, then read the clip states and the calls the
 * listener recorded. Time moves in two ways: stepping the engine runs the player in fixed steps,
 * so event times are checked to within one step, while calling Advance directly moves the player
 * by a chosen amount and only event counts are checked.
 */
#include "platform/engine/Animation.h"

#include <gtest/gtest.h>

#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/testing/TestEngine.h"

using namespace platform;
using platform::testing::TestEngine;

namespace {

// Records the clip events it receives, with the game time at which they came.
class Listener : public Component {
public:
    struct Call {
        std::string name;
        double time = 0;
        std::any argument;
    };
    std::vector<Call> calls;
    // Runs after the call is recorded, so a test can change the player from inside an event and
    // still count that event.
    std::function<void(const std::string&)> onCall;

    static void DeclareOperations(OperationTable& ops) {
        for (const char* name : {"Hit", "Step", "Start", "End"}) {
            // The lambda captures its own string by value, because the operation is called long
            // after this loop has ended.
            std::string n = name;
            ops.AddFunction(n, [n](Component& c, const std::any& arg) {
                auto& self = static_cast<Listener&>(c);
                self.calls.push_back({n, Engine::Require().GetTime().GameTime(), arg});
                if (self.onCall) self.onCall(n);
            });
        }
    }
    int Count(const std::string& name) const {
        return static_cast<int>(
            std::count_if(calls.begin(), calls.end(), [&](auto& c) { return c.name == name; }));
    }
};

// A second component with an operation also called Hit, but with a typed int parameter: it shows
// that one event reaches both components.
class Other : public Component {
public:
    int hits = 0;
    static void DeclareOperations(OperationTable& ops) { ops.Add("Hit", &Other::OnHit); }
    void OnHit(int) { ++hits; }
};

AnimationClipDataPtr Clip(std::string name, float length, WrapMode wrap,
                          std::vector<AnimationEventData> events = {}) {
    auto c = std::make_shared<AnimationClipData>();
    c->name = std::move(name);
    c->length = length;
    c->wrapMode = wrap;
    c->events = std::move(events);
    return c;
}

// The argument kind must be Int for intParameter to be what arrives; the first test casts the
// received argument back to int and expects 7.
AnimationEventData Event(float time, std::string name, int value) {
    AnimationEventData e;
    e.time = time;
    e.functionName = std::move(name);
    e.intParameter = value;
    e.argumentKind = AnimationEventData::ArgumentKind::Int;
    return e;
}

// The members initialise in the order they are declared, and that order matters: the object is
// made in the engine, the components on the object, and step comes from the engine's options.
class AnimationTest : public ::testing::Test {
protected:
    TestEngine engine;
    SceneObject* object = CreateObject("Fighter");
    Listener* listener = object->AddComponent<Listener>();
    Animation* anim = object->AddComponent<Animation>();
    const double step = engine->Options().fixedStep;

    void SetUp() override { engine->Step(); }
};

}  // namespace

TEST_F(AnimationTest, AClipEventCallsItsOperationOnEveryComponentOnceAtItsTime) {
    auto* other = object->AddComponent<Other>();
    anim->AddClip(
        Clip("Atk", 1, WrapMode::Once, {Event(0, "Start", 1), Event(0.5f, "Hit", 7), Event(1, "End", 0)}));
    double started = engine->GetTime().GameTime();
    ASSERT_TRUE(anim->Play("Atk"));
    // Two seconds is twice the clip's length, so a clip that wrongly looped would fire its events
    // again and break the counts of one.
    engine->StepSeconds(2);

    ASSERT_EQ(listener->Count("Hit"), 1);
    ASSERT_EQ(listener->Count("Start"), 1) << "an event at the start fires too";
    ASSERT_EQ(listener->Count("End"), 1) << "and one at the very end of a clip played once";
    EXPECT_EQ(other->hits, 1) << "every component of the object is called";
    auto hit =
        std::find_if(listener->calls.begin(), listener->calls.end(), [](auto& c) { return c.name == "Hit"; });
    EXPECT_EQ(std::any_cast<int>(hit->argument), 7);
    // The event fires in the step that reaches 0.5 s, so its recorded time may be late by less
    // than one step. The small tolerance covers rounding in the summed steps.
    EXPECT_GE(hit->time - started, 0.5 - 1e-6);
    EXPECT_LT(hit->time - started, 0.5 + step);
    EXPECT_FALSE(anim->IsPlaying("Atk")) << "a clip played once ends";
    // An ended clip goes back to time 0 and does not stay at its length of 1.
    EXPECT_EQ(anim->GetState("Atk")->time, 0);
}

TEST_F(AnimationTest, CrossFadingFiresTheEventOnceAndFadesTheOtherOut) {
    anim->AddClip(Clip("Idle", 1, WrapMode::Loop));
    anim->AddClip(Clip("Atk", 1, WrapMode::ClampForever, {Event(0.3f, "Hit", 1)}));
    anim->Play("Idle");
    engine->StepSeconds(0.5);

    double started = engine->GetTime().GameTime();
    ASSERT_TRUE(anim->CrossFade("Atk", 0.25f));
    // At 0.1 s into a 0.25 s fade both clips still run, and their weights share a total of 1.
    engine->StepSeconds(0.1);
    AnimationState* idle = anim->GetState("Idle");
    AnimationState* atk = anim->GetState("Atk");
    EXPECT_TRUE(idle->enabled);
    EXPECT_GT(idle->weight, 0);
    EXPECT_LT(idle->weight, 1);
    EXPECT_NEAR(idle->weight + atk->weight, 1, 1e-4);
    // Asking again while fading in neither rewinds the clip nor fires its event again.
    anim->CrossFade("Atk", 0.25f);
    // This brings the clip to about 1.6 s, past both the fade and its length of 1, so a second
    // firing would show in the count.
    engine->StepSeconds(1.5);

    EXPECT_FALSE(idle->enabled) << "faded out, then stopped";
    EXPECT_EQ(atk->weight, 1);
    ASSERT_EQ(listener->Count("Hit"), 1);
    // Time is measured from the first CrossFade. Had the second request rewound the clip at 0.1 s,
    // the event would have come at about 0.4 s.
    EXPECT_GE(listener->calls[0].time - started, 0.3 - 1e-6);
    EXPECT_LT(listener->calls[0].time - started, 0.3 + step);
    EXPECT_TRUE(anim->IsPlaying("Atk")) << "a clamped clip holds its last frame";
}

TEST_F(AnimationTest, WrapModesFireOncePerPass) {
    struct Case {
        WrapMode wrap;
        float seconds;
        // Expected firings of the events at 0, 0.4 and 1. Ping-pong meets the middle one at 0.4
        // going up, 1.6 coming down and 2.4 going up again, hence 3.
        int atStart, atMiddle, atEnd;
    } cases[] = {
        {WrapMode::Loop, 2.5f, 3, 3, 2},      // starts at 0, 1, 2; middles at 0.4, 1.4, 2.4; ends at 1, 2
        {WrapMode::PingPong, 2.5f, 2, 3, 1},  // 0 .. 1 .. 0 .. 0.5: the turns fire once each
        {WrapMode::ClampForever, 2.5f, 1, 1, 1},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(WrapModeName(c.wrap));
        listener->calls.clear();
        anim->AddClip(
            Clip("C", 1, c.wrap, {Event(0, "Start", 0), Event(0.4f, "Hit", 0), Event(1, "End", 0)}));
        // The loop below makes 2.5 * 16 = 40 advances of 1/16 s, which add up to 2.5 s without
        // rounding.
        anim->Play("C");
        // Steps of an exact binary fraction keep the passes off the step edges.
        for (int i = 0; i < static_cast<int>(c.seconds * 16); ++i)
            anim->Advance(1.0f / 16);
        EXPECT_EQ(listener->Count("Start"), c.atStart);
        EXPECT_EQ(listener->Count("Hit"), c.atMiddle);
        EXPECT_EQ(listener->Count("End"), c.atEnd);
        // Needed before the next case: Play on a clip that is still playing goes on from where it
        // is and would spoil the counts.
        anim->Stop();
    }
}

TEST_F(AnimationTest, PlayGoesOnStopAndRewindStartAgain) {
    anim->AddClip(Clip("Run", 1, WrapMode::Loop, {Event(0, "Step", 0)}));
    anim->Play("Run");
    anim->Advance(0.5f);
    anim->Play("Run");
    EXPECT_FLOAT_EQ(anim->GetState("Run")->time, 0.5f) << "playing a playing clip does not rewind it";
    // The clip is now at 0.75, short of its first wrap, so the event at 0 has been passed just
    // once.
    anim->Advance(0.25f);
    EXPECT_EQ(listener->Count("Step"), 1);
    anim->Rewind("Run");
    anim->Advance(0.25f);
    EXPECT_EQ(listener->Count("Step"), 2) << "a rewound clip passes its start again";
    // Stop without a name ends whatever plays and puts the clip's time back to 0, unlike the
    // second Play above.
    anim->Stop();
    EXPECT_FALSE(anim->IsPlaying());
    EXPECT_EQ(anim->GetState("Run")->time, 0);
    EXPECT_FALSE(anim->Play("Missing"));
    EXPECT_FALSE(anim->CrossFade("Missing", 0.2f));
}

TEST_F(AnimationTest, AQueuedClipStartsInTheStepTheOthersEnd) {
    anim->AddClip(Clip("Atk", 0.5f, WrapMode::Once));
    anim->AddClip(Clip("Idle", 1, WrapMode::Loop, {Event(0, "Start", 0)}));
    anim->Play("Atk");
    anim->PlayQueued("Idle");
    EXPECT_FALSE(anim->IsPlaying("Idle"));
    // Seven advances reach 0.4375 s, just short of the 0.5 s clip's end. The eighth, below, lands
    // on 0.5 exactly, and the queued clip must start within that same call.
    for (int i = 0; i < 7; ++i)
        anim->Advance(1.0f / 16);
    EXPECT_TRUE(anim->IsPlaying("Atk"));
    EXPECT_FALSE(anim->IsPlaying("Idle"));
    anim->Advance(1.0f / 16);
    EXPECT_FALSE(anim->IsPlaying("Atk"));
    EXPECT_TRUE(anim->IsPlaying("Idle"));
    anim->Advance(1.0f / 16);
    EXPECT_EQ(listener->Count("Start"), 1);
    // With nothing playing, a queued clip starts at once.
    anim->Stop();
    anim->PlayQueued("Atk");
    EXPECT_TRUE(anim->IsPlaying("Atk"));
}

TEST_F(AnimationTest, EventsMayChangeTheirOwnPlayer) {
    // Both events lie inside the single advance of 0.75 s made below, so the second is already due
    // while the handler of the first runs.
    anim->AddClip(Clip("A", 1, WrapMode::Once, {Event(0.25f, "Hit", 0), Event(0.5f, "Step", 0)}));
    anim->AddClip(Clip("B", 1, WrapMode::Loop, {Event(0, "Start", 0)}));
    // The first event switches clips: the second event of the stopped run never fires.
    listener->onCall = [&](const std::string& name) {
        if (name == "Hit") {
            anim->Play("B");
            anim->Stop("A");
            anim->RemoveClip("A");
            // Adding a clip here, after removing one, changes the player's set of clips while it
            // is still in the middle of Advance.
            anim->AddClip(Clip("C", 1, WrapMode::Once));
        }
    };
    anim->Play("A");
    anim->Advance(0.75f);
    EXPECT_EQ(listener->Count("Hit"), 1);
    EXPECT_EQ(listener->Count("Step"), 0);
    EXPECT_EQ(anim->GetState("A"), nullptr);
    anim->Advance(0.1f);
    EXPECT_EQ(listener->Count("Start"), 1);
}

TEST_F(AnimationTest, PlayersAdvanceInFixedStepsOfGameTime) {
    // A clip of 100 s does not wrap within this test, so its time divided by step is a plain count
    // of the steps taken.
    anim->AddClip(Clip("Run", 100, WrapMode::Loop));
    anim->Play("Run");
    long long before = AnimationSystem::Of(*engine).StepCount();
    engine->StepFrames(3);
    EXPECT_EQ(AnimationSystem::Of(*engine).StepCount() - before, 3);
    EXPECT_NEAR(anim->GetState("Run")->time, 3 * step, 1e-5);

    // At half speed each frame brings half a step of game time, so four frames make two steps: 3 +
    // 2 = 5.
    engine->GetTime().SetTimeScale(0.5f);
    engine->StepFrames(4);
    EXPECT_NEAR(anim->GetState("Run")->time, 5 * step, 1e-5) << "one step every other frame";
    engine->GetTime().SetTimeScale(1);
    // With the scale back at 1, a frame of 0.1 s holds six steps: 5 + 6 = 11.
    engine->StepBy(0.1);
    EXPECT_NEAR(anim->GetState("Run")->time, 11 * step, 1e-5) << "a long frame runs several steps";

    // Double speed is set before the object goes inactive, so the single step after it wakes adds
    // two steps' worth of time: 11 + 2 = 13.
    anim->GetState("Run")->speed = 2;
    object->SetActive(false);
    engine->Step();
    EXPECT_NEAR(anim->GetState("Run")->time, 11 * step, 1e-5) << "an inactive object does not animate";
    object->SetActive(true);
    engine->Step();
    EXPECT_NEAR(anim->GetState("Run")->time, 13 * step, 1e-5);
}

TEST_F(AnimationTest, SamplingPosesWithoutTimePassing) {
    anim->AddClip(Clip("Appear", 2, WrapMode::Once, {Event(0, "Start", 0)}));
    AnimationState* s = anim->GetState("Appear");
    // The state is switched on by hand, without Play, so that Sample has a clip to pose.
    s->enabled = true;
    s->weight = 1;
    // Half of a 2 s clip is a local time of 1, the value expected in the sample.
    s->SetNormalizedTime(0.5f);
    anim->Sample();
    // Switched off before the engine steps, so the time stays at 1 and the event at 0 is not
    // fired.
    s->enabled = false;
    ASSERT_EQ(anim->LastSample().states.size(), 1u);
    EXPECT_EQ(anim->LastSample().states[0].name, "Appear");
    EXPECT_EQ(anim->LastSample().states[0].localTime, 1);
    EXPECT_EQ(anim->SampleCount(), 1);
    engine->StepFrames(3);
    EXPECT_EQ(s->time, 1);
    EXPECT_TRUE(listener->calls.empty());
}

TEST_F(AnimationTest, TheDefaultClipPlaysWhenEnabledAndClipsAddedLaterPlayUnderTheirName) {
    auto idle = Clip("Idle", 1, WrapMode::Loop);
    auto model = engine->Scenes().CreateTemplate("Model");
    auto* a = model->AddComponent<Animation>();
    a->AddClip(idle);
    a->clip = idle;
    SceneObject* copy = engine->Scenes().CloneObject(*model);
    auto* copied = copy->GetComponent<Animation>();
    EXPECT_FALSE(a->IsPlaying()) << "a template never plays";
    EXPECT_TRUE(copied->IsPlaying("Idle"));
    EXPECT_NE(copied->GetState("Idle"), a->GetState("Idle")) << "a copy has states of its own";

    // A copy of a live object starts its own states: only its default clip plays, from the start.
    copied->AddClip(Clip("Run", 1, WrapMode::Loop));
    copied->Play("Run");
    engine->StepSeconds(0.5);
    // Idle and Run are both half a second in on the source when it is cloned; the clone takes over
    // the clips, but neither those times nor Run's playing state.
    SceneObject* again = engine->Scenes().CloneObject(*copy);
    auto* fresh = again->GetComponent<Animation>();
    EXPECT_TRUE(fresh->IsPlaying("Idle"));
    EXPECT_FALSE(fresh->IsPlaying("Run"));
    EXPECT_EQ(fresh->GetState("Run")->time, 0);
    EXPECT_TRUE(copied->IsPlaying("Run"));

    // A gendered clip kept under the plain name.
    auto* l = copy->AddComponent<Listener>();
    // The second argument is the name used for lookups and playing, while the clip data keeps its
    // own name.
    copied->AddClip(Clip("Wave_f", 0.5f, WrapMode::Once, {Event(0.25f, "Hit", 3)}), "Wave");
    EXPECT_EQ(copied->GetState("Wave")->Clip()->name, "Wave_f");
    copied->CrossFade("Wave", 0.1f);
    // One second outlasts both the 0.1 s fade and the 0.5 s clip.
    engine->StepSeconds(1);
    EXPECT_EQ(l->Count("Hit"), 1);
    EXPECT_FALSE(copied->IsPlaying("Idle")) << "cross-faded out";
}
