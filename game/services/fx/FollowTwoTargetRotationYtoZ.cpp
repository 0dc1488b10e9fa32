/*
 * The yaw difference needs no wrapping: 10 - 350 = -340 is the same turn as 20. X and y come from
 * the offset alone.
 */
#include "game/services/fx/FollowTwoTargetRotationYtoZ.h"

void FollowTwoTargetRotationYtoZ::UpdateRotation() {
    platform::SceneObject* first = Target.Get();
    platform::SceneObject* second = Target2.Get();
    if (!first || !second) return;
    float yaw = first->GetTransform().LocalEulerAngles().y - second->GetTransform().LocalEulerAngles().y;
    GetTransform().SetEulerAngles({offset.x, offset.y, yaw + offset.z});
}
