#pragma once
// A character's capsule mover: an upright capsule collider that moves only when told, sweeping through
// the collision world and sliding along what it meets. Surfaces steeper than the slope limit act as
// walls; a ledge up to the step offset high is stepped onto. Triggers never stop it. Switching the
// mover off (SetEnabled(false)) takes its collider out of the world and makes Move do nothing.
//
//   auto* mover = fighter->AddComponent<CharacterMover>();
//   mover->center = {0, 0.75f, 0};
//   int flags = mover->Move(direction * speed * dt);
//   if (mover->IsGrounded()) ...
#include "platform/engine/Collider.h"
#include "platform/engine/Physics.h"

namespace platform {

class CharacterMover : public Collider {
public:
    float radius = 0.5f;
    // End to end, caps included.
    float height = 2;
    // Degrees: steeper surfaces are walls.
    float slopeLimit = 45;
    float stepOffset = 0.3f;
    // Moves shorter than this are not made.
    float minMoveDistance = 0.001f;

    // Moves by `motion` (world units) at once; answers the CollisionFlags of what it touched. A motion
    // that is not a number moves nothing.
    int Move(Vector3 motion);
    // Moves at `speed` (units per second, horizontal) for this frame, falling with the world's gravity.
    // Answers whether it stands on the ground afterwards.
    bool SimpleMove(Vector3 speed);

    int LastCollisionFlags() const { return flags_; }
    bool IsGrounded() const { return (flags_ & CollisionBelow) != 0; }
    // What the last Move achieved, per second of that frame.
    Vector3 Velocity() const { return velocity_; }

    void WorldPose(Vector3& position, Quaternion& rotation) const override;
    ShapeSpec WorldShape() const override;
    bool IsMover() const override { return true; }
    // A copy starts without the last move's outcome.
    static constexpr auto CopyMembers() {
        return std::tuple_cat(
            Collider::CopyMembers(),
            CopyFresh(&CharacterMover::flags_, &CharacterMover::velocity_, &CharacterMover::fallSpeed_));
    }

private:
    // Slides from `at` along `motion`, adding what it met to `flags`.
    void Slide(Vector3& at, Vector3 motion, bool vertical, int& flags);

    int flags_ = CollisionNone;
    Vector3 velocity_;
    float fallSpeed_ = 0;
};

}  // namespace platform
