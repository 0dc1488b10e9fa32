/*
 * Turns each collider's settings and its object's transform into a world pose, a world-size shape
 * and an enclosing box. Enabling adds the collider to its engine's PhysicsWorld; disabling or
 * destroying it takes it out. Poses and shapes are computed afresh on each call, so they follow
 * the transform without any update step.
 */
#include "platform/engine/Collider.h"

#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/Physics.h"
#include "platform/engine/SceneManager.h"

namespace platform {

namespace {
Vector3 Abs(Vector3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}
float MaxOf(float a, float b, float c) {
    return std::max(a, std::max(b, c));
}
}  // namespace

Collider::~Collider() {
    // The derived part is already destroyed here, so the removal must not depend on WorldShape.
    if (world_) world_->Remove(*this, false);
}

void Collider::WhenEnabled() {
    PhysicsWorld::Of(Object().Manager().GetEngine()).Add(*this);
}

void Collider::WhenDisabled() {
    if (world_) world_->Remove(*this);
}

void Collider::WorldPose(Vector3& position, Quaternion& rotation) const {
    const Transform& t = GetTransform();
    rotation = t.Rotation();
    position = t.Position() + rotation * Vector3::Scale(t.LossyScale(), center);
}

Bounds Collider::GetBounds() const {
    Vector3 p;
    Quaternion q;
    WorldPose(p, q);
    return ShapeBounds(WorldShape(), p, q);
}

ShapeSpec SphereCollider::WorldShape() const {
    Vector3 s = Abs(GetTransform().LossyScale());
    ShapeSpec spec;
    spec.kind = ShapeKind::Sphere;
    // A sphere stays a sphere under uneven scale by taking the largest factor: radius 0.5 at scale
    // (1, 2, 3) becomes 1.5.
    spec.radius = std::fabs(radius) * MaxOf(s.x, s.y, s.z);
    return spec;
}

ShapeSpec BoxCollider::WorldShape() const {
    ShapeSpec spec;
    spec.kind = ShapeKind::Box;
    spec.halfExtents = Abs(Vector3::Scale(size, GetTransform().LossyScale())) * 0.5f;
    return spec;
}

ShapeSpec CapsuleCollider::WorldShape() const {
    Vector3 s = Abs(GetTransform().LossyScale());
    // A direction outside 0 to 2 falls back to the y axis.
    int axis = direction >= 0 && direction <= 2 ? direction : 1;
    float along = axis == 0 ? s.x : axis == 1 ? s.y : s.z;
    float across = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
    ShapeSpec spec;
    spec.kind = ShapeKind::Capsule;
    spec.axis = axis;
    spec.radius = std::fabs(radius) * across;
    // Never negative: radius 0.5 with height 0.8 would give -0.1 and becomes 0, leaving just the
    // two caps as a sphere.
    spec.halfHeight = std::max(std::fabs(height) * along * 0.5f - spec.radius, 0.0f);
    return spec;
}

Bounds ShapeBounds(const ShapeSpec& shape, Vector3 position, Quaternion rotation) {
    Bounds b;
    b.center = position;
    switch (shape.kind) {
        case ShapeKind::Sphere:
            b.extents = {shape.radius, shape.radius, shape.radius};
            return b;
        case ShapeKind::Box:
        case ShapeKind::Capsule: {
            Vector3 local = shape.halfExtents;
            if (shape.kind == ShapeKind::Capsule) {
                // The capsule is treated as its tight local box: radius plus straight half along
                // its axis, radius across.
                float r = shape.radius, l = shape.radius + shape.halfHeight;
                local = {shape.axis == 0 ? l : r, shape.axis == 1 ? l : r, shape.axis == 2 ? l : r};
            }
            // The box around the turned box: each world axis gathers the local axes' reach.
            Vector3 ax = Abs(rotation * Vector3::Right()), ay = Abs(rotation * Vector3::Up()),
                    az = Abs(rotation * Vector3::Forward());
            // Half extents (2, 1, 1) turned 90 degrees about y become (1, 1, 2), as the local x
            // axis now reaches along world z.
            b.extents = ax * local.x + ay * local.y + az * local.z;
            return b;
        }
    }
    return b;
}

}  // namespace platform
