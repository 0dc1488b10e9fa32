/*
 * Connects a body component to the physics world, which it joins when enabled and leaves when
 * disabled. With a slot, velocities are read from the world; without one, the stored copies
 * answer.
 */
#include "platform/engine/RigidBody.h"

#include "platform/engine/Engine.h"
#include "platform/engine/Physics.h"
#include "platform/engine/SceneManager.h"

namespace platform {

// Teardown can skip WhenDisabled, so a body still in a world is removed here.
RigidBody::~RigidBody() {
    if (world_) world_->Remove(*this);
}

void RigidBody::WhenEnabled() {
    PhysicsWorld::Of(Object().Manager().GetEngine()).Add(*this);
}

void RigidBody::WhenDisabled() {
    if (world_) world_->Remove(*this);
}

Vector3 RigidBody::Velocity() const {
    return slot_ ? world_->BodyVelocity(*slot_) : velocity_;
}

// Stores the value even without a slot, so a velocity set before enabling is kept.
void RigidBody::SetVelocity(Vector3 v) {
    velocity_ = v;
    if (slot_) world_->SetBodyVelocity(*slot_, v);
}

Vector3 RigidBody::AngularVelocity() const {
    return slot_ ? world_->BodyAngularVelocity(*slot_) : angularVelocity_;
}

void RigidBody::SetAngularVelocity(Vector3 w) {
    angularVelocity_ = w;
    if (slot_) world_->SetBodyAngularVelocity(*slot_, w);
}

void RigidBody::AddForce(Vector3 force, ForceMode mode) {
    if (slot_ && !isKinematic) world_->AddBodyForce(*slot_, force, mode);
}

}  // namespace platform
