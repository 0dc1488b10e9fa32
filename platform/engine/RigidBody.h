#pragma once
// A rigid body on a scene object, moved by the engine's dynamics world at each fixed step. It takes the
// shape of the first collider on its object (a body without one moves but touches nothing); that
// collider then moves with the body. A dynamic body writes its pose to the transform after each step;
// a kinematic one follows its transform and only pushes. Settings may change at any time; they take
// effect at the next query or step.
//
//   auto* body = projectile->AddComponent<RigidBody>();
//   body->useGravity = false;
//   body->SetVelocity(forward * speed);
//   body->AddForce(right * chase, ForceMode::Acceleration);  // for the next step, whatever the mass
#include "platform/core/Math.h"
#include "platform/engine/Component.h"

namespace platform {

class PhysicsWorld;
struct PhysicsBodySlot;

enum class ForceMode {
    Force,           // mass-dependent, over the step
    Acceleration,    // independent of mass, over the step
    Impulse,         // mass-dependent, at once
    VelocityChange,  // independent of mass, at once
};

class RigidBody : public Component {
public:
    ~RigidBody() override;
    // A copy takes the settings and the velocity; it joins the world when it wakes.
    static constexpr auto CopyMembers() { return CopyFresh(&RigidBody::world_, &RigidBody::slot_); }

    float mass = 1;
    bool useGravity = true;
    bool isKinematic = false;
    // No turning from contacts.
    bool freezeRotation = false;

    Vector3 Velocity() const;
    void SetVelocity(Vector3 v);
    Vector3 AngularVelocity() const;  // radians per second
    void SetAngularVelocity(Vector3 w);
    // Forces and accelerations act in the next fixed step only; impulses and velocity changes at once.
    // Nothing for a kinematic body or one out of the world.
    void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
    bool IsInWorld() const { return slot_ != nullptr; }

protected:
    void WhenEnabled() override;
    void WhenDisabled() override;

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    PhysicsBodySlot* slot_ = nullptr;
    // Kept while out of the world.
    Vector3 velocity_;
    Vector3 angularVelocity_;
};

}  // namespace platform
