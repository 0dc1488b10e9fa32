// One frame of a battle's bodies: nine capsule movers walking a walled arena, each bouncing off walls
// and the others, carrying a trigger aura that the others walk through, crossing four trigger zones,
// casting a ray ahead (nearest wall) and a ray down (every hit) every frame, and playing its clips: a
// looping run with footstep events, cross-faded to a turn clip at every turn and back. Reports the cost
// of a frame and its heap allocations once the arena has run for a while (the steady state allocates
// nothing).
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/support/AllocationCounter.h"
#include "platform/engine/Animation.h"
#include "platform/engine/CharacterMover.h"
#include "platform/engine/Collider.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Physics.h"
#include "platform/engine/SceneManager.h"

using namespace platform;

namespace {

// BuildArena fills an engine with a ground, four walls, four trigger zones and nine fighters;
// ArenaFrame warms it up and then times single engine steps. In each step a Walker moves its
// fighter, takes a new heading when blocked and switches clips, while trigger messages and clip
// events reach it through the operations it declares. The nine walkers add to one Tally, which is
// compared with a copy taken after the warm-up to get figures per frame.
constexpr int kWallLayer = 9;
constexpr float kHalfSize = 10;

struct Tally {
    long enters = 0, stays = 0, exits = 0, rayHits = 0, clipEvents = 0;
};

// Each event carries its time in hundredths of a second as its int argument, so 0.2 gives 20. The
// operation name has to be one that a component on the animated object declares.
AnimationClipDataPtr Clip(const char* name, float length, WrapMode wrap, std::vector<float> eventTimes,
                          const char* operation) {
    auto clip = std::make_shared<AnimationClipData>();
    clip->name = name;
    clip->length = length;
    clip->wrapMode = wrap;
    for (float t : eventTimes) {
        AnimationEventData e;
        e.time = t;
        e.functionName = operation;
        e.intParameter = static_cast<int>(t * 100);
        e.argumentKind = AnimationEventData::ArgumentKind::Int;
        clip->events.push_back(e);
    }
    return clip;
}

class Walker : public Component {
public:
    // These strings are what links messages and clip events to methods: CB_Step and CB_Turned must
    // match the names BuildArena gives its clips.
    static void DeclareOperations(OperationTable& ops) {
        ops.Add("WhenTriggerEntered", &Walker::OnEnter);
        ops.Add("WhenTriggerStays", &Walker::OnStay);
        ops.Add("WhenTriggerLeft", &Walker::OnExit);
        ops.Add("CB_Step", &Walker::OnClipEvent);
        ops.Add("CB_Turned", &Walker::OnClipEvent);
    }
    Tally* tally = nullptr;
    Vector3 direction = Vector3::Forward();
    float speed = 4;
    int turnDegrees = 97;

    void OnEnter(Collider*) { ++tally->enters; }
    void OnStay(Collider*) { ++tally->stays; }
    void OnExit(Collider*) { ++tally->exits; }
    void OnClipEvent(int) { ++tally->clipEvents; }

protected:
    // Needs the mover and the animation on the same object, with the "run" clip already added;
    // BuildArena adds both before the Walker.
    void Start() override {
        mover_ = GetComponent<CharacterMover>();
        animation_ = GetComponent<Animation>();
        animation_->CrossFade("run", 0.1f);
        world_ = &PhysicsWorld::Of(Object().Manager().GetEngine());
        // Room for 16 hits up front, so that the reused list need not grow during measured frames.
        hits_.reserve(16);
    }
    void Update() override {
        float dt = Object().Manager().GetEngine().GetTime().DeltaTime();
        // Fighters stand with their origin on the ground, so the ray ahead runs one unit up, well
        // within the walls' height of 0 to 3.
        Vector3 at = GetTransform().Position() + Vector3::Up();
        RayHit hit;
        bool wallAhead = world_->Raycast({at, direction}, hit, 1.0f, Layers::MaskOf(kWallLayer), false);
        // The small downward part keeps the fighter pressed to the ground. At 60 frames a second a
        // step is about 0.067 forward and 0.033 down.
        int flags = mover_->Move(direction * speed * dt + Vector3{0, -2 * dt, 0});
        // The ray sees only the wall layer; contact with another fighter shows up in the move's
        // side flags instead.
        if (wallAhead || (flags & CollisionSides)) {
            direction = Quaternion::AngleAxis(static_cast<float>(turnDegrees), Vector3::Up()) * direction;
            // A bounce during a turn changes the heading and restarts the timer below, but does
            // not start the clip's fade again.
            if (turning_ <= 0) animation_->CrossFade("turn", 0.1f);
            turning_ = 0.3f;
        } else if (turning_ > 0 && (turning_ -= dt) <= 0) {
            animation_->CrossFade("run", 0.1f);
        }
        // Starts 5 above the fighter's origin and reaches 10 down, so it passes through the
        // fighter and the ground below.
        tally->rayHits +=
            world_->RaycastAll({at + Vector3{0, 4, 0}, {0, -1, 0}}, hits_, 10, Layers::Everything());
        GetTransform().LookAt(GetTransform().Position() + direction);
    }

private:
    CharacterMover* mover_ = nullptr;
    Animation* animation_ = nullptr;
    PhysicsWorld* world_ = nullptr;
    // Seconds left of the current turn; zero or less means that the fighter is running.
    float turning_ = 0;
    std::vector<RayHit> hits_;
};

class Zone : public Component {
public:
    static void DeclareOperations(OperationTable& ops) { ops.Add("WhenTriggerEntered", &Zone::OnEnter); }
    long entered = 0;
    void OnEnter(Collider*) { ++entered; }
};

BoxCollider* Box(const char* name, Vector3 at, Vector3 size, int layer) {
    auto* box = CreateObject(name)->AddComponent<BoxCollider>();
    box->GetTransform().SetPosition(at);
    box->size = size;
    box->Object().SetLayer(layer);
    return box;
}

void BuildArena(Tally& tally) {
    // The box is 1 thick and centred at -0.5, which puts its top at height 0. The walls' inner
    // faces lie at exactly 10 from the middle, for example 10.5 - 0.5 for WallN.
    Box("Ground", {0, -0.5f, 0}, {2 * kHalfSize + 2, 1, 2 * kHalfSize + 2}, 0);
    Box("WallN", {0, 1.5f, kHalfSize + 0.5f}, {2 * kHalfSize + 2, 3, 1}, kWallLayer);
    Box("WallS", {0, 1.5f, -kHalfSize - 0.5f}, {2 * kHalfSize + 2, 3, 1}, kWallLayer);
    Box("WallE", {kHalfSize + 0.5f, 1.5f, 0}, {1, 3, 2 * kHalfSize}, kWallLayer);
    Box("WallW", {-kHalfSize - 0.5f, 1.5f, 0}, {1, 3, 2 * kHalfSize}, kWallLayer);
    for (int i = 0; i < 4; ++i) {
        // Bit 0 of i picks the side in x and bit 1 the side in z: i = 2 gives (-5, 5).
        float x = (i % 2 ? 1 : -1) * 5.0f, z = (i / 2 ? 1 : -1) * 5.0f;
        auto* zone = Box("Zone", {x, 1, z}, {3, 2, 3}, 0);
        zone->isTrigger = true;
        zone->Object().AddComponent<Zone>();
    }
    // Both clips are made once and shared by all nine animations.
    AnimationClipDataPtr run = Clip("run", 0.5f, WrapMode::Loop, {0.1f, 0.35f}, "CB_Step");
    AnimationClipDataPtr turn = Clip("turn", 0.3f, WrapMode::ClampForever, {0.2f}, "CB_Turned");
    for (int i = 0; i < 9; ++i) {
        auto* fighter = CreateObject("Fighter");
        // A 3 by 3 grid with a spacing of 5, shifted by half a unit: i = 0 starts at (-4.5, -5.5)
        // and i = 4 at (0.5, -0.5).
        fighter->GetTransform().SetPosition({(i % 3 - 1) * 5.0f + 0.5f, 0, (i / 3 - 1) * 5.0f - 0.5f});
        auto* mover = fighter->AddComponent<CharacterMover>();
        mover->center = {0, 0.75f, 0};
        mover->radius = 0.5f;
        mover->height = 1.37f;
        mover->stepOffset = 0;
        auto* aura = CreateObject("Aura", fighter)->AddComponent<SphereCollider>();
        aura->isTrigger = true;
        aura->radius = 1.5f;
        aura->center = {0, 0.75f, 0};
        auto* animation = fighter->AddComponent<Animation>();
        animation->AddClip(run, "run");
        animation->AddClip(turn, "turn");
        auto* walker = fighter->AddComponent<Walker>();
        // Must be set before the first step, since the handlers use the pointer without a check.
        walker->tally = &tally;
        walker->direction = Quaternion::AngleAxis(40.0f * i, Vector3::Up()) * Vector3::Forward();
        // Turns run from 91 to 147 degrees and starting headings from 0 to 320, so the fighters
        // follow different paths, the same ones in every run.
        walker->turnDegrees = 91 + 7 * i;
    }
}

void ArenaFrame(benchmark::State& state) {
    EngineOptions options;
    options.logToStderr = false;
    Engine engine(options);
    Tally tally;
    BuildArena(tally);
    // A minute of play: the pair caches and pools of the world have grown to what the arena needs.
    engine.StepFrames(3600);
    Tally before = tally;
    long allocations = AllocationCounter::Count();
    for (auto _ : state)
        engine.Step();
    // Read before the counters are filled in, because adding those allocates too.
    long made = AllocationCounter::Count() - allocations;
    double frames = static_cast<double>(state.iterations());
    state.counters["allocs/frame"] = static_cast<double>(made) / frames;
    state.counters["triggerMessages/frame"] =
        static_cast<double>(tally.enters + tally.stays + tally.exits - before.enters - before.stays -
                            before.exits) /
        frames;
    state.counters["rayHits/frame"] = static_cast<double>(tally.rayHits - before.rayHits) / frames;
    state.counters["clipEvents/frame"] = static_cast<double>(tally.clipEvents - before.clipEvents) / frames;
    if (!AllocationCounter::Installed()) state.SkipWithError("Bullet's allocations are not counted");
}
BENCHMARK(ArenaFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
