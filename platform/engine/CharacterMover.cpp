/*
 * Moves an upright capsule through the collision world in separate sweeps: first the horizontal
 * part, then, if that was blocked, the same walk from a step higher, and last the vertical part.
 * Slide does each sweep and collects the contact flags; Move picks the better walk, writes the
 * transform and stores flags and velocity. SimpleMove adds gravity on top and relies on the flags
 * of the previous Move to know whether the character stands.
 */
#include "platform/engine/CharacterMover.h"

#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"

namespace platform {

namespace {
// Kept between the capsule and what it touches, so that the next sweep starts free.
constexpr float kSkin = 0.005f;
constexpr int kSlideIterations = 4;

float FlatDistance(Vector3 a, Vector3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}
}  // namespace

void CharacterMover::WorldPose(Vector3& position, Quaternion& rotation) const {
    const Transform& t = GetTransform();
    position = t.Position() + t.Rotation() * Vector3::Scale(t.LossyScale(), center);
    rotation = Quaternion::Identity();  // always upright
}

ShapeSpec CharacterMover::WorldShape() const {
    Vector3 s = GetTransform().LossyScale();
    ShapeSpec spec;
    spec.kind = ShapeKind::Capsule;
    spec.axis = 1;
    spec.radius = std::fabs(radius) * std::max(std::fabs(s.x), std::fabs(s.z));
    // Half the height less one cap: height 2 and radius 0.5 at scale 1 give 0.5. A height below
    // the diameter gives 0, a plain sphere.
    spec.halfHeight = std::max(std::fabs(height * s.y) * 0.5f - spec.radius, 0.0f);
    return spec;
}

void CharacterMover::Slide(Vector3& at, Vector3 motion, bool vertical, int& flags) {
    PhysicsWorld& world = PhysicsWorld::Of(Object().Manager().GetEngine());
    // A surface's normal has y equal to the cosine of its slope, so a limit of 45 degrees makes
    // normals with y of about 0.707 or more walkable.
    float walkable = std::cos(Clamp(slopeLimit, 0, 90) * kDeg2Rad);
    Vector3 remaining = motion;
    for (int i = 0; i < kSlideIterations && remaining.SqrMagnitude() > 1e-12f; ++i) {
        Vector3 n;
        float free = world.SweepMover(*this, at, remaining, n);
        if (free >= 1) {
            at += remaining;
            return;
        }
        // free is the fraction of the motion that fits before the hit; the skin along the normal
        // keeps the next sweep from starting in contact.
        at += remaining * free + n * kSkin;
        remaining = remaining * (1 - free);
        bool ground = n.y >= walkable;
        if (ground)
            flags |= CollisionBelow;
        else if (n.y <= -walkable)
            flags |= CollisionAbove;
        else
            flags |= CollisionSides;
        // Landing ends a vertical move; walking goes on along what it met. Too steep a slope is a wall:
        // the walk keeps its height along it.
        if (vertical && ground) return;
        Vector3 plane = n;
        // With a 45 degree limit the normal (-0.8, 0.6, 0) is too steep and is flattened to (-1,
        // 0, 0), so the walk is not led uphill.
        if (!vertical && !ground && n.y > 0) {
            plane.y = 0;
            plane = plane.Normalized();
        }
        // Takes out the part that runs into the surface: (1, 0, 0) against the normal (-0.707, 0,
        // 0.707) leaves (0.5, 0, 0.5), along the wall.
        remaining -= plane * Vector3::Dot(remaining, plane);
    }
}

int CharacterMover::Move(Vector3 motion) {
    if (!IsInWorld()) return CollisionNone;
    float dt = Object().Manager().GetEngine().GetTime().DeltaTime();
    bool finite = std::isfinite(motion.x) && std::isfinite(motion.y) && std::isfinite(motion.z);
    if (!finite || motion.SqrMagnitude() < minMoveDistance * minMoveDistance) {
        velocity_ = Vector3::Zero();
        return CollisionNone;
    }
    PhysicsWorld& world = PhysicsWorld::Of(Object().Manager().GetEngine());
    world.Sync();
    Vector3 start;
    Quaternion ignored;
    WorldPose(start, ignored);

    Vector3 horizontal{motion.x, 0, motion.z};
    Vector3 pos = start;
    // An overlap at the start is resolved before any sweep; both walks then begin from the same
    // freed position.
    world.PushMoverOut(*this, pos);
    Vector3 freed = pos;
    int flags = CollisionNone;
    Slide(pos, horizontal, false, flags);
    if (stepOffset > 0 && (flags & CollisionSides)) {
        // Blocked: try the same walk from stepOffset higher, then back down onto what is there.
        Vector3 stepped = freed;
        int stepFlags = CollisionNone, ignoredFlags = CollisionNone;
        Slide(stepped, Vector3::Up() * stepOffset, true, ignoredFlags);
        // Under a low ceiling the rise is less than stepOffset, and only the height really gained
        // is taken back.
        float rose = stepped.y - freed.y;
        Slide(stepped, horizontal, false, stepFlags);
        int downFlags = CollisionNone;
        Slide(stepped, Vector3::Up() * -rose, true, downFlags);
        // The step counts only if it ends on walkable ground and gets further horizontally than
        // the plain walk.
        if ((downFlags & CollisionBelow) && FlatDistance(stepped, freed) > FlatDistance(pos, freed) + 1e-4f) {
            pos = stepped;
            flags = stepFlags | CollisionBelow;
        }
    }
    if (motion.y != 0) Slide(pos, {0, motion.y, 0}, true, flags);

    Transform& t = GetTransform();
    // Reverses WorldPose: pos is the capsule's centre, while the transform holds the object's
    // origin.
    t.SetPosition(pos - t.Rotation() * Vector3::Scale(t.LossyScale(), center));
    velocity_ = dt > 0 ? (pos - start) / dt : Vector3::Zero();
    flags_ = flags;
    world.SyncOne(*this);
    return flags;
}

bool CharacterMover::SimpleMove(Vector3 speed) {
    float dt = Object().Manager().GetEngine().GetTime().DeltaTime();
    float g = PhysicsWorld::Of(Object().Manager().GetEngine()).Gravity().y;
    // Standing clears the built-up fall speed, but gravity is still added below, so that the move
    // presses down and meets the ground again.
    if (IsGrounded()) fallSpeed_ = 0;
    fallSpeed_ += g * dt;
    Move({speed.x * dt, fallSpeed_ * dt, speed.z * dt});
    return IsGrounded();
}

}  // namespace platform
