#include "platform/engine/Physics.h"

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <any>
#include <cmath>
#include <string>

#include "platform/engine/Collider.h"
#include "platform/engine/ColliderPointer.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Layers.h"
#include "platform/engine/RigidBody.h"
#include "platform/engine/SceneObject.h"

namespace platform {

namespace {

// Broadphase groups: a pair is considered only when at least one of the two moves, so static triggers
// never report walls and walls never meet walls.
constexpr int kGroupStatic = 1;
constexpr int kGroupMoving = 2;
// Where the objects of switched-off colliders wait.
constexpr Vector3 kParkedAt{1e6f, 1e6f, 1e6f};
constexpr float kLongestRay = 10000;
constexpr float kSmallestSize = 1e-4f;
// Overlaps shallower than this are left alone: resting contact, not penetration.
constexpr float kPenetrationSlop = 0.001f;
constexpr int kPushOutIterations = 6;

btVector3 Bt(Vector3 v) {
    return {v.x, v.y, v.z};
}
btQuaternion Bt(Quaternion q) {
    return {q.x, q.y, q.z, q.w};
}
Vector3 FromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
Quaternion FromBt(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}
btTransform Pose(Vector3 p, Quaternion q) {
    return btTransform(Bt(q), Bt(p));
}
bool Finite(Vector3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool Finite(Quaternion q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
// A size Bullet can take: at least the smallest, and never not a number.
float Size(float v) {
    return std::isfinite(v) && v > kSmallestSize ? v : kSmallestSize;
}

std::unique_ptr<btCollisionShape> MakeShape(const ShapeSpec& s) {
    switch (s.kind) {
        case ShapeKind::Sphere:
            return std::make_unique<btSphereShape>(Size(s.radius));
        case ShapeKind::Box:
            return std::make_unique<btBoxShape>(
                btVector3(Size(s.halfExtents.x), Size(s.halfExtents.y), Size(s.halfExtents.z)));
        case ShapeKind::Capsule: {
            float r = Size(s.radius),
                  h = std::isfinite(s.halfHeight) && s.halfHeight > 0 ? s.halfHeight * 2 : 0;
            if (s.axis == 0) return std::make_unique<btCapsuleShapeX>(r, h);
            if (s.axis == 2) return std::make_unique<btCapsuleShapeZ>(r, h);
            return std::make_unique<btCapsuleShape>(r, h);
        }
    }
    return std::make_unique<btSphereShape>(kSmallestSize);
}

const std::string kTriggerEnter = "WhenTriggerEntered";
const std::string kTriggerStay = "WhenTriggerStays";
const std::string kTriggerExit = "WhenTriggerLeft";

Collider* ColliderOf(const btCollisionObject* o) {
    return static_cast<Collider*>(o->getUserPointer());
}
bool IsTriggerObject(const btCollisionObject* o) {
    return (o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
}

}  // namespace

// One collider in the world.
struct PhysicsSlot {
    Collider* collider = nullptr;
    uint32_t id = 0;
    ShapeSpec spec;
    std::unique_ptr<btCollisionShape> shape;
    // Its own object; out of the world while a body carries the collider.
    std::unique_ptr<btCollisionObject> object;
    PhysicsBodySlot* carrier = nullptr;
    bool trigger = false;
    bool moving = false;
    bool objectInWorld = false;
    // In the world but meeting nothing: the slot of a switched-off collider.
    bool muffled = false;
    Vector3 position;
    Quaternion rotation;
};

// One rigid body in the world.
struct PhysicsBodySlot {
    RigidBody* body = nullptr;
    std::unique_ptr<btRigidBody> rb;
    btEmptyShape empty;
    PhysicsSlot* carried = nullptr;
    bool inWorld = false;
    // Settings as given to Bullet.
    float mass = 0;
    bool kinematic = false, gravity = false, freezeRotation = false, trigger = false;
    // The pose of the body as last written to (or read from) the transform.
    Vector3 position;
    Quaternion rotation;
};

struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    // Keeps each ghost object's list of what overlaps its box: a mover's candidates for pushing out.
    btGhostPairCallback ghostPairs;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    // Slots of colliders that are switched off, kept with their shape and Bullet object for the next
    // switch-on (pooled copies go on and off all the time); dropped when the collider goes. A list, so
    // that parking and taking back allocate nothing once it has grown.
    std::vector<std::unique_ptr<PhysicsSlot>> parked;

    // The collider's parked slot, taken out of the list; null when it has none.
    std::unique_ptr<PhysicsSlot> Unpark(const Collider& c) {
        for (auto& kept : parked)
            if (kept->collider == &c) {
                std::unique_ptr<PhysicsSlot> slot = std::move(kept);
                kept = std::move(parked.back());
                parked.pop_back();
                return slot;
            }
        return nullptr;
    }
};

namespace {

// The pose of a body's collider, or of the object itself when it has none.
void BodyPose(const PhysicsBodySlot& b, Vector3& p, Quaternion& q) {
    if (b.carried) {
        b.carried->collider->WorldPose(p, q);
        return;
    }
    const Transform& t = b.body->GetTransform();
    p = t.Position();
    q = t.Rotation();
}

void AddSlotObject(btDiscreteDynamicsWorld& w, PhysicsSlot& s) {
    if (s.objectInWorld || s.carrier) return;
    w.addCollisionObject(s.object.get(), s.moving ? kGroupMoving : kGroupStatic,
                         s.moving ? (kGroupStatic | kGroupMoving) : kGroupMoving);
    s.objectInWorld = true;
}

void RemoveSlotObject(btDiscreteDynamicsWorld& w, PhysicsSlot& s) {
    if (!s.objectInWorld) return;
    w.removeCollisionObject(s.object.get());
    s.objectInWorld = false;
    s.muffled = false;
}

// Leaves a switched-off collider's object in the world meeting nothing, where no query finds it (queries
// skip objects without a collider): Bullet allocates a broadphase entry for every object it adds.
void MuffleSlotObject(btDiscreteDynamicsWorld& w, PhysicsSlot& s) {
    if (!s.objectInWorld || s.muffled) return;
    btBroadphaseProxy* proxy = s.object->getBroadphaseHandle();
    w.getBroadphase()->getOverlappingPairCache()->removeOverlappingPairsContainingProxy(proxy, w.getDispatcher());
    proxy->m_collisionFilterGroup = 0;
    proxy->m_collisionFilterMask = 0;
    s.object->setUserPointer(nullptr);
    // Far out of the way: switched on again, it arrives where it is, so Bullet looks for its overlaps
    // afresh even when it comes back to the same place.
    s.object->setWorldTransform(Pose(kParkedAt, Quaternion::Identity()));
    w.updateSingleAabb(s.object.get());
    s.muffled = true;
}

void UnmuffleSlotObject(btDiscreteDynamicsWorld& w, PhysicsSlot& s) {
    if (!s.muffled) return;
    s.muffled = false;
    btBroadphaseProxy* proxy = s.object->getBroadphaseHandle();
    proxy->m_collisionFilterGroup = s.moving ? kGroupMoving : kGroupStatic;
    proxy->m_collisionFilterMask = s.moving ? (kGroupStatic | kGroupMoving) : kGroupMoving;
    s.object->setUserPointer(s.collider);
    w.updateSingleAabb(s.object.get());
}

// A fresh Bullet object for the slot's current shape and trigger flag, at the collider's pose.
void BuildSlotObject(PhysicsSlot& s) {
    if (s.trigger || s.collider->IsMover()) {
        auto ghost = std::make_unique<btGhostObject>();
        // Room for a crowd, so that touching another object does not grow the list mid-frame.
        ghost->getOverlappingPairs().reserve(16);
        s.object = std::move(ghost);
    } else
        s.object = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *s.object;
    o.setCollisionShape(s.shape.get());
    o.setUserPointer(s.collider);
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (s.moving) flags = btCollisionObject::CF_KINEMATIC_OBJECT;
    if (s.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o.setCollisionFlags(flags);
    o.setActivationState(DISABLE_DEACTIVATION);
    s.collider->WorldPose(s.position, s.rotation);
    o.setWorldTransform(Pose(s.position, s.rotation));
}

}  // namespace

// ---- the world ----

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>()) {
    impl_->world.setGravity(Bt(gravity_));
    impl_->broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&impl_->ghostPairs);
    // Room for a battle's worth of pairs, so that steps do not grow these lists.
    pairs_.reserve(64);
    nextPairs_.reserve(64);
    events_.reserve(64);
    hookId_ = engine_.AddFrameHook(FramePhase::Physics, [this] { Advance(engine_.GetTime().DeltaTime()); });
}

PhysicsWorld::~PhysicsWorld() {
    engine_.RemoveFrameHook(hookId_);
    auto& w = impl_->world;
    for (PhysicsBodySlot* b : bodies_) {
        if (b->inWorld) w.removeRigidBody(b->rb.get());
        b->body->slot_ = nullptr;
        b->body->world_ = nullptr;
        delete b;
    }
    for (PhysicsSlot* s : slots_) {
        RemoveSlotObject(w, *s);
        s->collider->slot_ = nullptr;
        s->collider->world_ = nullptr;
        delete s;
    }
    for (auto& slot : impl_->parked) {
        RemoveSlotObject(w, *slot);
        slot->collider->world_ = nullptr;
    }
    impl_->parked.clear();
}

PhysicsWorld& PhysicsWorld::Of(Engine& engine) {
    if (auto* w = engine.Find<PhysicsWorld>()) return *w;
    PhysicsWorld& made = engine.Set(std::make_unique<PhysicsWorld>(engine));
    // Where there are colliders, pointer presses reach them.
    ColliderPointer::Of(engine);
    return made;
}

void PhysicsWorld::SetGravity(Vector3 gravity) {
    gravity_ = gravity;
    impl_->world.setGravity(Bt(gravity));
    for (PhysicsBodySlot* b : bodies_)
        if (b->gravity) b->rb->setGravity(Bt(gravity));
}

void PhysicsWorld::SetFixedDeltaTime(float seconds) {
    if (seconds > 0) fixedDeltaTime_ = seconds;
}

void PhysicsWorld::Advance(double seconds) {
    if (seconds <= 0) return;
    accumulator_ += std::min(seconds, static_cast<double>(kMaximumDeltaTime));
    // A hair of slack so that frames of exactly one step's length run one step each.
    while (accumulator_ + 1e-9 >= fixedDeltaTime_) {
        accumulator_ -= fixedDeltaTime_;
        StepOnce();
    }
    if (accumulator_ < 0) accumulator_ = 0;
}

void PhysicsWorld::Step() {
    StepOnce();
}

void PhysicsWorld::StepOnce() {
    // Hooks present when the step began; removed ones are dropped after it.
    size_t count = stepHooks_.size();
    for (size_t i = 0; i < count; ++i) {
        StepHook& h = stepHooks_[i];
        if (!h.fn) continue;
        auto owner = h.owner.lock();
        if (!owner || owner->IsDestroyed()) {
            h.fn = nullptr;
            continue;
        }
        if (owner->IsActiveAndEnabled()) h.fn();
    }
    std::erase_if(stepHooks_, [](const StepHook& h) { return !h.fn; });
    Sync();
    impl_->world.stepSimulation(fixedDeltaTime_, 0, fixedDeltaTime_);
    ++stepCount_;
    ReadBackBodies();
    CollectTriggerPairs();
    DispatchTriggerEvents();
}

int PhysicsWorld::AddFixedStepHook(Component& owner, std::function<void()> hook) {
    int id = nextStepHookId_++;
    stepHooks_.push_back({id, owner.weak_from_this(), std::move(hook)});
    return id;
}

void PhysicsWorld::RemoveFixedStepHook(int id) {
    for (auto& h : stepHooks_)
        if (h.id == id) h.fn = nullptr;
}

// ---- colliders ----

void PhysicsWorld::Add(Collider& c) {
    if (c.slot_) return;
    PhysicsSlot* s = impl_->Unpark(c).release();
    if (s) {
        const ShapeSpec spec = c.WorldShape();
        const bool shapeChanged = !(spec == s->spec);
        if (shapeChanged) {
            s->spec = spec;
            s->shape = MakeShape(spec);
        }
        if (shapeChanged || s->trigger != c.isTrigger || s->moving != c.IsMover()) {
            RemoveSlotObject(impl_->world, *s);
            s->trigger = c.isTrigger;
            s->moving = c.IsMover();
            BuildSlotObject(*s);
        } else {
            c.WorldPose(s->position, s->rotation);
            s->object->setWorldTransform(Pose(s->position, s->rotation));
            UnmuffleSlotObject(impl_->world, *s);
        }
    } else {
        s = new PhysicsSlot;
        s->collider = &c;
        if (c.physicsId_ == 0) c.physicsId_ = nextId_++;
        s->id = c.physicsId_;
        s->spec = c.WorldShape();
        s->shape = MakeShape(s->spec);
        s->trigger = c.isTrigger;
        s->moving = c.IsMover();
        BuildSlotObject(*s);
    }
    c.slot_ = s;
    c.world_ = this;
    slots_.push_back(s);
    RefreshObject(c.Object());
    AddSlotObject(impl_->world, *s);
}

void PhysicsWorld::Remove(Collider& c, bool objectAlive) {
    PhysicsSlot* s = c.slot_;
    if (!s) {
        // A switched-off collider that goes now.
        if (objectAlive) return;
        if (std::unique_ptr<PhysicsSlot> kept = impl_->Unpark(c)) {
            RemoveSlotObject(impl_->world, *kept);
            c.world_ = nullptr;
        }
        return;
    }
    DropPairsOf(c);
    if (PhysicsBodySlot* b = s->carrier) CarryCollider(*b, nullptr, objectAlive);
    if (objectAlive)
        MuffleSlotObject(impl_->world, *s);
    else
        RemoveSlotObject(impl_->world, *s);
    std::erase(slots_, s);
    c.slot_ = nullptr;
    if (objectAlive) {
        // Kept for the next switch-on; the collider still names this world so that it is dropped when
        // the collider goes.
        impl_->parked.emplace_back(s);
    } else {
        c.world_ = nullptr;
        delete s;
    }
    // The body may carry another collider of the object now.
    if (objectAlive) RefreshObject(c.Object());
}

// Which collider the object's body carries, and whether the object's colliders count as moving.
void PhysicsWorld::RefreshObject(SceneObject& object) {
    PhysicsBodySlot* body = nullptr;
    for (PhysicsBodySlot* b : bodies_)
        if (&b->body->Object() == &object) body = b;
    PhysicsSlot* carried = nullptr;
    for (auto& component : object.Components()) {
        auto* c = dynamic_cast<Collider*>(component.get());
        if (!c || !c->slot_) continue;
        PhysicsSlot& s = *c->slot_;
        bool moving = c->IsMover() || body != nullptr;
        if (body && !carried && !c->IsMover()) carried = &s;
        if (moving != s.moving) {
            bool was = s.objectInWorld;
            RemoveSlotObject(impl_->world, s);
            s.moving = moving;
            BuildSlotObject(s);
            if (was) AddSlotObject(impl_->world, s);
        }
    }
    if (body && body->carried != carried) CarryCollider(*body, carried);
}

void PhysicsWorld::CarryCollider(PhysicsBodySlot& b, PhysicsSlot* carried, bool apply) {
    auto& w = impl_->world;
    if (b.inWorld) w.removeRigidBody(b.rb.get());
    b.inWorld = false;
    if (PhysicsSlot* old = b.carried) {
        old->carrier = nullptr;
        AddSlotObject(w, *old);
    }
    b.carried = carried;
    if (carried) {
        RemoveSlotObject(w, *carried);
        carried->carrier = &b;
    }
    b.rb->setCollisionShape(carried ? carried->shape.get() : static_cast<btCollisionShape*>(&b.empty));
    b.rb->setUserPointer(carried ? carried->collider : nullptr);
    if (apply)
        ApplyBodySettings(b);
    else
        b.mass = -1;  // out of the world until the next sync puts it back
}

// Mass, kinematic state, gravity, turning and the trigger flag as the component has them now; puts the
// body (back) in the world.
void PhysicsWorld::ApplyBodySettings(PhysicsBodySlot& b) {
    auto& w = impl_->world;
    if (b.inWorld) w.removeRigidBody(b.rb.get());
    RigidBody& r = *b.body;
    btRigidBody& rb = *b.rb;
    b.mass = std::max(r.mass, 1e-7f);
    b.kinematic = r.isKinematic;
    b.gravity = r.useGravity;
    b.freezeRotation = r.freezeRotation;
    b.trigger = b.carried && b.carried->trigger;
    int flags = rb.getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (b.kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (b.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    rb.setCollisionFlags(flags);
    if (b.kinematic) {
        rb.setMassProps(0, btVector3(0, 0, 0));
    } else {
        btVector3 inertia(0, 0, 0);
        if (b.carried && !b.freezeRotation) b.carried->shape->calculateLocalInertia(b.mass, inertia);
        rb.setMassProps(b.mass, inertia);
    }
    rb.setAngularFactor(b.freezeRotation ? 0 : 1);
    rb.updateInertiaTensor();
    int rbFlags = rb.getFlags();
    rb.setFlags(b.gravity ? rbFlags & ~BT_DISABLE_WORLD_GRAVITY : rbFlags | BT_DISABLE_WORLD_GRAVITY);
    Vector3 p;
    Quaternion q;
    BodyPose(b, p, q);
    b.position = p;
    b.rotation = q;
    rb.setWorldTransform(Pose(p, q));
    rb.setInterpolationWorldTransform(rb.getWorldTransform());
    rb.setActivationState(DISABLE_DEACTIVATION);
    w.addRigidBody(&rb, kGroupMoving, kGroupStatic | kGroupMoving);
    // The world sets gravity on adding; a body without gravity keeps none.
    rb.setGravity(b.gravity ? Bt(gravity_) : btVector3(0, 0, 0));
    b.inWorld = true;
}

// ---- bodies ----

void PhysicsWorld::Add(RigidBody& r) {
    if (r.slot_) return;
    auto* b = new PhysicsBodySlot;
    b->body = &r;
    btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, &b->empty);
    b->rb = std::make_unique<btRigidBody>(info);
    r.slot_ = b;
    r.world_ = this;
    bodies_.push_back(b);
    ApplyBodySettings(*b);
    RefreshObject(r.Object());
    b->rb->setLinearVelocity(Bt(r.velocity_));
    b->rb->setAngularVelocity(Bt(r.angularVelocity_));
}

void PhysicsWorld::Remove(RigidBody& r) {
    PhysicsBodySlot* b = r.slot_;
    if (!b) return;
    r.velocity_ = FromBt(b->rb->getLinearVelocity());
    r.angularVelocity_ = FromBt(b->rb->getAngularVelocity());
    if (b->inWorld) impl_->world.removeRigidBody(b->rb.get());
    b->inWorld = false;
    PhysicsSlot* carried = b->carried;
    if (carried) {
        carried->carrier = nullptr;
        AddSlotObject(impl_->world, *carried);
    }
    std::erase(bodies_, b);
    r.slot_ = nullptr;
    r.world_ = nullptr;
    delete b;
}

Vector3 PhysicsWorld::BodyVelocity(const PhysicsBodySlot& b) const {
    return FromBt(b.rb->getLinearVelocity());
}
Vector3 PhysicsWorld::BodyAngularVelocity(const PhysicsBodySlot& b) const {
    return FromBt(b.rb->getAngularVelocity());
}
void PhysicsWorld::SetBodyVelocity(PhysicsBodySlot& b, Vector3 v) {
    if (Finite(v)) b.rb->setLinearVelocity(Bt(v));
}
void PhysicsWorld::SetBodyAngularVelocity(PhysicsBodySlot& b, Vector3 w) {
    if (Finite(w)) b.rb->setAngularVelocity(Bt(w));
}

void PhysicsWorld::AddBodyForce(PhysicsBodySlot& b, Vector3 f, ForceMode mode) {
    if (b.kinematic || !Finite(f)) return;
    btRigidBody& rb = *b.rb;
    switch (mode) {
        case ForceMode::Force:
            rb.applyCentralForce(Bt(f));
            break;
        case ForceMode::Acceleration:
            rb.applyCentralForce(Bt(f * b.mass));
            break;
        case ForceMode::Impulse:
            rb.applyCentralImpulse(Bt(f));
            break;
        case ForceMode::VelocityChange:
            rb.setLinearVelocity(rb.getLinearVelocity() + Bt(f));
            break;
    }
}

// ---- keeping Bullet up to date ----

void PhysicsWorld::SyncOne(Collider& c) {
    PhysicsSlot* s = c.slot_;
    if (!s) return;
    auto& w = impl_->world;
    ShapeSpec spec = c.WorldShape();
    if (!(spec == s->spec) || c.isTrigger != s->trigger) {
        bool was = s->objectInWorld;
        RemoveSlotObject(w, *s);
        s->spec = spec;
        s->shape = MakeShape(spec);
        s->trigger = c.isTrigger;
        BuildSlotObject(*s);
        if (was) AddSlotObject(w, *s);
        if (PhysicsBodySlot* b = s->carrier) {
            b->rb->setCollisionShape(s->shape.get());
            ApplyBodySettings(*b);
        }
        return;
    }
    if (s->carrier) return;
    Vector3 p;
    Quaternion q;
    c.WorldPose(p, q);
    // A pose that is not a number never reaches Bullet; the collider stays where it was.
    if (!Finite(p) || !Finite(q) || (p == s->position && q == s->rotation)) return;
    s->position = p;
    s->rotation = q;
    s->object->setWorldTransform(Pose(p, q));
    if (s->objectInWorld) w.updateSingleAabb(s->object.get());
}

void PhysicsWorld::Sync() {
    for (PhysicsSlot* s : slots_)
        SyncOne(*s->collider);
    for (PhysicsBodySlot* b : bodies_) {
        RigidBody& r = *b->body;
        if (std::max(r.mass, 1e-7f) != b->mass || r.isKinematic != b->kinematic ||
            r.useGravity != b->gravity || r.freezeRotation != b->freezeRotation ||
            (b->carried && b->carried->trigger) != b->trigger) {
            Vector3 v = FromBt(b->rb->getLinearVelocity());
            ApplyBodySettings(*b);
            b->rb->setLinearVelocity(Bt(v));
            continue;
        }
        Vector3 p;
        Quaternion q;
        BodyPose(*b, p, q);
        if (!Finite(p) || !Finite(q) || (p == b->position && q == b->rotation)) continue;
        // Moved by its transform: a kinematic body follows, a dynamic one is put there.
        b->position = p;
        b->rotation = q;
        b->rb->setWorldTransform(Pose(p, q));
        b->rb->setInterpolationWorldTransform(b->rb->getWorldTransform());
        impl_->world.updateSingleAabb(b->rb.get());
    }
}

void PhysicsWorld::ReadBackBodies() {
    for (PhysicsBodySlot* b : bodies_) {
        if (b->kinematic || !b->inWorld) continue;
        const btTransform& t = b->rb->getWorldTransform();
        Quaternion q = FromBt(t.getRotation());
        Vector3 p = FromBt(t.getOrigin());
        Transform& tr = b->body->GetTransform();
        if (b->carried) {
            Vector3 offset = Vector3::Scale(tr.LossyScale(), b->carried->collider->center);
            tr.SetRotation(q);
            tr.SetPosition(p - q * offset);
        } else {
            tr.SetRotation(q);
            tr.SetPosition(p);
        }
        // What the transform now gives, so that only a later move by code counts as a teleport.
        BodyPose(*b, b->position, b->rotation);
        if (b->carried) {
            b->carried->position = b->position;
            b->carried->rotation = b->rotation;
        }
    }
}

// ---- triggers ----

void PhysicsWorld::CollectTriggerPairs() {
    nextPairs_.clear();
    auto& d = impl_->dispatcher;
    int n = d.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = d.getManifoldByIndexInternal(i);
        const btCollisionObject* oa = m->getBody0();
        const btCollisionObject* ob = m->getBody1();
        if (!IsTriggerObject(oa) && !IsTriggerObject(ob)) continue;
        Collider* a = ColliderOf(oa);
        Collider* b = ColliderOf(ob);
        if (!a || !b || &a->Object() == &b->Object()) continue;
        bool touching = false;
        for (int j = 0; j < m->getNumContacts() && !touching; ++j)
            touching = m->getContactPoint(j).getDistance() <= 0;
        if (!touching) continue;
        if (a->physicsId_ > b->physicsId_) std::swap(a, b);
        nextPairs_.push_back({(static_cast<uint64_t>(a->physicsId_) << 32) | b->physicsId_, a, b});
    }
    std::sort(nextPairs_.begin(), nextPairs_.end());
    nextPairs_.erase(std::unique(nextPairs_.begin(), nextPairs_.end(),
                                 [](const Pair& x, const Pair& y) { return x.key == y.key; }),
                     nextPairs_.end());
    // Exits, then entries, then stays, each in pair order.
    events_.clear();
    auto handle = [](Collider* c) { return c->HandleOf<Collider>(); };
    for (const Pair& p : pairs_)
        if (!std::binary_search(nextPairs_.begin(), nextPairs_.end(), p))
            events_.push_back({2, handle(p.a), handle(p.b)});
    for (const Pair& p : nextPairs_)
        if (!std::binary_search(pairs_.begin(), pairs_.end(), p))
            events_.push_back({0, handle(p.a), handle(p.b)});
    for (const Pair& p : nextPairs_)
        if (std::binary_search(pairs_.begin(), pairs_.end(), p))
            events_.push_back({1, handle(p.a), handle(p.b)});
    pairs_.swap(nextPairs_);
}

void PhysicsWorld::DispatchTriggerEvents() {
    // A message may disable or destroy colliders; later events of those are skipped.
    for (size_t i = 0; i < events_.size(); ++i) {
        const std::string& name = events_[i].kind == 0   ? kTriggerEnter
                                  : events_[i].kind == 1 ? kTriggerStay
                                                         : kTriggerExit;
        Collider* a = events_[i].a.Get();
        Collider* b = events_[i].b.Get();
        if (!a || !b) continue;
        bool exit = events_[i].kind == 2;
        if (!exit && (!a->IsInWorld() || !b->IsInWorld())) continue;
        a->Object().CallNamed(name, std::any(b));
        if ((b = events_[i].b.Get()) && (a = events_[i].a.Get()) &&
            (exit || (a->IsInWorld() && b->IsInWorld())))
            b->Object().CallNamed(name, std::any(a));
    }
    events_.clear();
}

void PhysicsWorld::DropPairsOf(const Collider& c) {
    std::erase_if(pairs_, [&](const Pair& p) { return p.a == &c || p.b == &c; });
}

// ---- queries ----

namespace {

struct RayCallback : btCollisionWorld::RayResultCallback {
    uint32_t mask = 0;
    bool hitTriggers = true;
    float length = 0;
    btVector3 from, to;
    std::vector<RayHit>* all = nullptr;
    RayHit nearest;
    bool found = false;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const Collider* c = ColliderOf(o);
        if (!c) return false;
        if (!hitTriggers && IsTriggerObject(o)) return false;
        return (Layers::MaskOf(c->Object().Layer()) & mask) != 0;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        RayHit hit;
        hit.collider = ColliderOf(r.m_collisionObject);
        hit.distance = static_cast<float>(r.m_hitFraction) * length;
        btVector3 n = normalInWorldSpace
                          ? r.m_hitNormalLocal
                          : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        hit.normal = FromBt(n);
        hit.point = FromBt(from.lerp(to, r.m_hitFraction));
        m_collisionObject = r.m_collisionObject;
        if (all) {
            all->push_back(hit);
            return m_closestHitFraction;
        }
        if (!found || hit.distance < nearest.distance) {
            nearest = hit;
            found = true;
            m_closestHitFraction = r.m_hitFraction;
        }
        return m_closestHitFraction;
    }
};

struct SweepCallback : btCollisionWorld::ConvexResultCallback {
    const btCollisionObject* self = nullptr;
    const SceneObject* owner = nullptr;
    btVector3 direction;
    float best = 1;
    btVector3 normal{0, 1, 0};

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == self || IsTriggerObject(o)) return false;
        const Collider* c = ColliderOf(o);
        if (!c) return false;
        const SceneObject& other = c->Object();
        return !other.GetTransform().IsChildOf(owner->GetTransform());
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        btVector3 n = normalInWorldSpace
                          ? r.m_hitNormalLocal
                          : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Surfaces it moves along or away from do not stop it.
        if (n.dot(direction) >= -1e-5f) return m_closestHitFraction;
        if (r.m_hitFraction < best) {
            best = static_cast<float>(r.m_hitFraction);
            normal = n;
            m_closestHitFraction = r.m_hitFraction;
        }
        return m_closestHitFraction;
    }
};

}  // namespace

// Casts the ray through the world into the callback; false (nothing cast) for a ray that is not one.
bool PhysicsWorld::CastRay(const Ray& ray, float maxDistance, uint32_t layerMask, bool hitTriggers,
                           std::vector<RayHit>* all, RayHit* nearest) {
    Vector3 dir = ray.direction.Normalized();
    if (dir == Vector3::Zero() || !Finite(dir) || !Finite(ray.origin) || !(maxDistance > 0)) return false;
    Sync();
    RayCallback cb;
    cb.mask = layerMask;
    cb.hitTriggers = hitTriggers;
    cb.length = std::min(maxDistance, kLongestRay);
    cb.from = Bt(ray.origin);
    cb.to = Bt(ray.origin + dir * cb.length);
    cb.all = all;
    impl_->world.rayTest(cb.from, cb.to, cb);
    if (nearest && cb.found) *nearest = cb.nearest;
    return cb.found;
}

bool PhysicsWorld::Raycast(const Ray& ray, RayHit& hit, float maxDistance, uint32_t layerMask,
                           bool hitTriggers) {
    return CastRay(ray, maxDistance, layerMask, hitTriggers, nullptr, &hit);
}

int PhysicsWorld::RaycastAll(const Ray& ray, std::vector<RayHit>& hits, float maxDistance,
                             uint32_t layerMask, bool hitTriggers) {
    hits.clear();
    CastRay(ray, maxDistance, layerMask, hitTriggers, &hits, nullptr);
    std::sort(hits.begin(), hits.end(), [](const RayHit& a, const RayHit& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        return a.collider->physicsId_ < b.collider->physicsId_;
    });
    return static_cast<int>(hits.size());
}

namespace {

// Sums, for one mover, how far and which way it must go to leave what it is pushed into. The faces of
// colliders that are not movers are kept: pushes never go back into them, so a wall wins over a mover.
struct PushOutCallback : btCollisionWorld::ContactResultCallback {
    static constexpr int kMaxWalls = 6;
    const btCollisionObject* self = nullptr;
    btVector3 push{0, 0, 0};
    btVector3 walls[kMaxWalls];
    int wallCount = 0;

    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override {
        float depth = -static_cast<float>(cp.getDistance());
        if (depth <= kPenetrationSlop) return 0;
        bool selfFirst = a->getCollisionObject() == self;
        // The normal points from the second object to the first.
        btVector3 n = selfFirst ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
        push += n * (depth - kPenetrationSlop);
        const Collider* other = ColliderOf(selfFirst ? b->getCollisionObject() : a->getCollisionObject());
        if (other && !other->IsMover() && wallCount < kMaxWalls) walls[wallCount++] = n;
        return 0;
    }
};

}  // namespace

bool PhysicsWorld::PushMoverOut(Collider& mover, Vector3& at) {
    PhysicsSlot* s = mover.slot_;
    btGhostObject* ghost = s ? btGhostObject::upcast(s->object.get()) : nullptr;
    if (!ghost || !Finite(at)) return false;
    bool moved = false;
    PushOutCallback cb;
    cb.self = ghost;
    for (int i = 0; i < kPushOutIterations; ++i) {
        ghost->setWorldTransform(Pose(at, Quaternion::Identity()));
        impl_->world.updateSingleAabb(ghost);
        cb.push.setZero();
        for (int j = 0; j < ghost->getNumOverlappingObjects(); ++j) {
            btCollisionObject* other = ghost->getOverlappingObject(j);
            const Collider* c = ColliderOf(other);
            if (!c || IsTriggerObject(other) || c->GetTransform().IsChildOf(mover.GetTransform())) continue;
            impl_->world.contactPairTest(ghost, other, cb);
        }
        btVector3 push = cb.push;
        for (int w = 0; w < cb.wallCount; ++w) {
            btScalar into = push.dot(cb.walls[w]);
            if (into < 0) push -= cb.walls[w] * into;
        }
        if (push.length2() <= 1e-12f) break;
        at += FromBt(push);
        moved = true;
    }
    s->position = at;
    s->rotation = Quaternion::Identity();
    return moved;
}

float PhysicsWorld::SweepMover(Collider& mover, Vector3 from, Vector3 motion, Vector3& normal) {
    PhysicsSlot* s = mover.slot_;
    if (!s || !(motion.SqrMagnitude() > 0) || !Finite(from) || !Finite(motion)) return 1;
    auto* shape = static_cast<btConvexShape*>(s->shape.get());
    SweepCallback cb;
    cb.self = s->object.get();
    cb.owner = &mover.Object();
    cb.direction = Bt(motion);
    btTransform a = Pose(from, Quaternion::Identity());
    btTransform b = Pose(from + motion, Quaternion::Identity());
    impl_->world.convexSweepTest(shape, a, b, cb);
    normal = FromBt(cb.normal);
    return cb.best;
}

// ---- facade ----

PhysicsWorld& Physics::World() {
    return PhysicsWorld::Of(Engine::Require());
}

}  // namespace platform
