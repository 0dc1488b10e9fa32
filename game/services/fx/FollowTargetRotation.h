#pragma once
// Copies chosen axes of a target's local rotation (Euler degrees) plus an offset as its own world
// rotation, every frame; the minimap turns with the main camera this way.
#include "platform/core/Math.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"

class FollowTargetRotation : public platform::Component {
public:
    // Euler degrees.
    platform::Vector3 offset;
    platform::Handle<platform::SceneObject> Target;
    bool RotateX = false, RotateY = false, RotateZ = false;
    static constexpr auto CopyMembers() { return platform::CopyRemapped(&FollowTargetRotation::Target); }

    void UpdateRotation();

protected:
    void Update() override { UpdateRotation(); }
};
