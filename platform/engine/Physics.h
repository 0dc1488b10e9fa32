#pragma once
// The physics of one engine, on Bullet: the colliders of the scene in one collision world, rigid bodies
// on its dynamics world, ray casts by layer mask, and the trigger messages "WhenTriggerEntered",
// "WhenTriggerStays" and "WhenTriggerLeft" (argument: the other Collider*), sent to both objects of a pair.
// The world advances by fixed steps of game time in the frame's physics phase, so one input sequence
// gives one result on every run. Nothing of Bullet shows outside Physics.cpp.
//
//   RayHit hit;
//   if (Physics::Raycast({origin, dir}, hit, 20, Layers::MaskOf(wallLayer))) Use(hit.distance, hit.collider);
//   Physics::World().SetFixedDeltaTime(0.02f);
//   Physics::World().AddFixedStepHook(*this, [this] { Steer(); });  // every fixed step, before it runs
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Ray.h"

namespace platform {

class Collider;
class Component;
class Engine;
class RigidBody;
class SceneObject;
enum class ForceMode;

struct RayHit {
    Collider* collider = nullptr;
    float distance = 0;
    Vector3 point;
    Vector3 normal;
};

// Bits of CharacterMover::Move's answer: what the move touched.
enum CollisionFlags : int {
    CollisionNone = 0,
    CollisionSides = 1,
    CollisionAbove = 2,
    CollisionBelow = 4,
};

struct PhysicsSlot;
struct PhysicsBodySlot;

class PhysicsWorld {
public:
    static constexpr float kDefaultFixedDeltaTime = 0.02f;
    // Frames longer than this run no more steps than it holds, so a stall does not snowball.
    static constexpr float kMaximumDeltaTime = 1.0f / 3.0f;

    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The engine's world, made on first use.
    static PhysicsWorld& Of(Engine& engine);

    Vector3 Gravity() const { return gravity_; }
    void SetGravity(Vector3 gravity);
    float FixedDeltaTime() const { return fixedDeltaTime_; }
    // Ignored unless positive.
    void SetFixedDeltaTime(float seconds);
    // Fixed steps run so far.
    long StepCount() const { return stepCount_; }

    // Runs the fixed steps that `seconds` more of game time make due (the engine calls it every frame).
    void Advance(double seconds);
    // One fixed step now.
    void Step();

    // The nearest collider on a layer of the mask that the ray meets within maxDistance. A ray starting
    // inside a collider does not hit that collider.
    bool Raycast(const Ray& ray, RayHit& hit, float maxDistance, uint32_t layerMask,
                 bool hitTriggers = true);
    // Every such hit, nearest first, into `hits` (cleared first; its capacity is reused). Answers the count.
    int RaycastAll(const Ray& ray, std::vector<RayHit>& hits, float maxDistance, uint32_t layerMask,
                   bool hitTriggers = true);

    // A call made at every fixed step, before the step runs, while `owner` is active and enabled; it is
    // dropped when the owner is destroyed. Answers an id for RemoveFixedStepHook.
    int AddFixedStepHook(Component& owner, std::function<void()> hook);
    void RemoveFixedStepHook(int id);

    // Pairs of colliders overlapping as of the last step (a trigger among each), for tests and tools.
    int TriggerPairCount() const { return static_cast<int>(pairs_.size()); }

    // ---- used by the physics components ----
    void Add(Collider& collider);
    // `objectAlive` is false while the collider's object is being torn down.
    void Remove(Collider& collider, bool objectAlive = true);
    void Add(RigidBody& body);
    void Remove(RigidBody& body);
    Vector3 BodyVelocity(const PhysicsBodySlot& body) const;
    Vector3 BodyAngularVelocity(const PhysicsBodySlot& body) const;
    void SetBodyVelocity(PhysicsBodySlot& body, Vector3 v);
    void SetBodyAngularVelocity(PhysicsBodySlot& body, Vector3 w);
    void AddBodyForce(PhysicsBodySlot& body, Vector3 force, ForceMode mode);
    // Brings the world up to date with the transforms and settings of the components (called before
    // every query and step; only what changed reaches Bullet).
    void Sync();
    // Sweeps the mover's capsule from its place along `motion`, against solid colliders not on the
    // mover's own object or below it. Answers the fraction of the motion that is free (1 when nothing is
    // met) and the normal of what stopped it.
    float SweepMover(Collider& mover, Vector3 from, Vector3 motion, Vector3& normal);
    // Moves the mover's capsule centre `at` out of the solid colliders it has sunk into (a teleport, or
    // another mover walking into it); true when it had to move.
    bool PushMoverOut(Collider& mover, Vector3& at);
    // Moves a collider's Bullet object to where its transform now is.
    void SyncOne(Collider& collider);

    // Bullet's view of a slot (internal).
    struct Impl;

private:
    struct Pair {
        uint64_t key;  // lower id << 32 | higher id
        Collider* a;   // the lower id
        Collider* b;
        bool operator<(const Pair& o) const { return key < o.key; }
    };
    struct Event {
        int kind;  // 0 enter, 1 stay, 2 exit
        Handle<Collider> a, b;
    };
    struct StepHook {
        int id;
        std::weak_ptr<Component> owner;
        std::function<void()> fn;
    };

    void StepOnce();
    bool CastRay(const Ray& ray, float maxDistance, uint32_t layerMask, bool hitTriggers,
                 std::vector<RayHit>* all, RayHit* nearest);
    void CollectTriggerPairs();
    void DispatchTriggerEvents();
    void DropPairsOf(const Collider& collider);
    void ReadBackBodies();
    void RefreshObject(SceneObject& object);
    void CarryCollider(PhysicsBodySlot& body, PhysicsSlot* carried, bool apply = true);
    void ApplyBodySettings(PhysicsBodySlot& body);

    Engine& engine_;
    std::unique_ptr<Impl> impl_;
    Vector3 gravity_{0, -9.81f, 0};
    float fixedDeltaTime_ = kDefaultFixedDeltaTime;
    double accumulator_ = 0;
    long stepCount_ = 0;
    uint32_t nextId_ = 1;
    int hookId_ = 0;
    bool steppingHooks_ = false;

    std::vector<PhysicsSlot*> slots_;       // registration order
    std::vector<PhysicsBodySlot*> bodies_;  // registration order
    std::vector<Pair> pairs_;               // sorted, as of the last step
    std::vector<Pair> nextPairs_;           // scratch
    std::vector<Event> events_;             // scratch
    std::deque<StepHook> stepHooks_;        // a hook added during a step never moves the running one
    int nextStepHookId_ = 1;
};

// The current engine's world.
class Physics {
public:
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();
    // Every layer but "Ignore Raycast" (2).
    static constexpr uint32_t kDefaultRaycastLayers = ~(1u << 2);

    static PhysicsWorld& World();
    static bool Raycast(const Ray& ray, RayHit& hit, float maxDistance = kInfinity,
                        uint32_t layerMask = kDefaultRaycastLayers, bool hitTriggers = true) {
        return World().Raycast(ray, hit, maxDistance, layerMask, hitTriggers);
    }
    static bool Raycast(const Ray& ray, float maxDistance = kInfinity,
                        uint32_t layerMask = kDefaultRaycastLayers, bool hitTriggers = true) {
        RayHit hit;
        return World().Raycast(ray, hit, maxDistance, layerMask, hitTriggers);
    }
    // A new list; per-frame callers pass their own to PhysicsWorld::RaycastAll instead.
    static std::vector<RayHit> RaycastAll(const Ray& ray, float maxDistance = kInfinity,
                                              uint32_t layerMask = kDefaultRaycastLayers,
                                              bool hitTriggers = true) {
        std::vector<RayHit> hits;
        World().RaycastAll(ray, hits, maxDistance, layerMask, hitTriggers);
        return hits;
    }
};

}  // namespace platform
