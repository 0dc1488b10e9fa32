#pragma once
// Turns its object about z by the difference of two targets' local yaws (plus an offset), every frame:
// the minimap's arrow shows the camera's yaw minus the fighter's. Both targets are needed; with either
// missing it holds still.
#include "platform/core/Math.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"

class FollowTwoTargetRotationYtoZ : public platform::Component {
public:
    // Euler degrees.
    platform::Vector3 offset;
    platform::Handle<platform::SceneObject> Target, Target2;
    static constexpr auto CopyMembers() {
        return platform::CopyRemapped(&FollowTwoTargetRotationYtoZ::Target,
                                      &FollowTwoTargetRotationYtoZ::Target2);
    }

    void UpdateRotation();

protected:
    void Update() override { UpdateRotation(); }
};
