#pragma once
// Colliders: a sphere, a box or a capsule on a scene object, placed by its transform (centre offset and
// sizes scaled by the object's scale), in the engine's collision world while active and enabled. Ray
// casts find them by the object's layer. A trigger collider does not block: it reports the colliders
// that overlap it with "WhenTriggerEntered", "WhenTriggerStays" and "WhenTriggerLeft" (Physics.h). Messages flow
// only where one of the two is moving: a character mover, or a collider on an object with a rigid body.
// Disabling or destroying a collider ends its pairs without an exit message.
//
//   auto* wall = CreateObject("Wall")->AddComponent<BoxCollider>();
//   wall->size = {10, 3, 1};
//   auto* zone = CreateObject("Zone")->AddComponent<SphereCollider>();
//   zone->isTrigger = true;
//   Bounds b = wall->GetBounds();
#include <cstdint>

#include "platform/core/Math.h"
#include "platform/engine/Component.h"

namespace platform {

class PhysicsWorld;
struct PhysicsSlot;

enum class ShapeKind { Sphere, Box, Capsule };

// A shape in world units.
struct ShapeSpec {
    ShapeKind kind = ShapeKind::Sphere;
    float radius = 0;      // sphere, capsule
    Vector3 halfExtents;   // box
    float halfHeight = 0;  // capsule: half of the straight part between the two caps
    int axis = 1;          // capsule: 0 x, 1 y, 2 z
    bool operator==(const ShapeSpec&) const = default;
};

class Collider : public Component {
public:
    ~Collider() override;
    // A copy takes the settings; it joins the world when it wakes.
    static constexpr auto CopyMembers() {
        return CopyFresh(&Collider::world_, &Collider::slot_, &Collider::physicsId_);
    }

    bool isTrigger = false;
    // In the object's local space.
    Vector3 center;

    // The world-space box around the collider.
    Bounds GetBounds() const;
    // Where the collider is in the world: its centre and rotation.
    virtual void WorldPose(Vector3& position, Quaternion& rotation) const;
    virtual ShapeSpec WorldShape() const = 0;
    // Character movers are moved by their Move, never pushed by the world.
    virtual bool IsMover() const { return false; }
    // In the world now.
    bool IsInWorld() const { return slot_ != nullptr; }

protected:
    void WhenEnabled() override;
    void WhenDisabled() override;

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    PhysicsSlot* slot_ = nullptr;
    // Orders pairs and hits; given when it first joins a world.
    uint32_t physicsId_ = 0;
};

class SphereCollider : public Collider {
public:
    float radius = 0.5f;
    ShapeSpec WorldShape() const override;
};

class BoxCollider : public Collider {
public:
    Vector3 size = Vector3::One();
    ShapeSpec WorldShape() const override;
};

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    // End to end, caps included; never less than the diameter.
    float height = 2;
    // The axis of its length in local space: 0 x, 1 y, 2 z.
    int direction = 1;
    ShapeSpec WorldShape() const override;
};

// The world box of a shape at a pose.
Bounds ShapeBounds(const ShapeSpec& shape, Vector3 position, Quaternion rotation);

}  // namespace platform
