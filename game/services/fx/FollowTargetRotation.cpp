/*
 * An axis that isn't chosen counts as 0, so it takes the offset alone instead of keeping its
 * current angle.
 */
#include "game/services/fx/FollowTargetRotation.h"

void FollowTargetRotation::UpdateRotation() {
    platform::SceneObject* target = Target.Get();
    if (!target) return;
    platform::Vector3 e = target->GetTransform().LocalEulerAngles();
    GetTransform().SetEulerAngles(platform::Vector3{RotateX ? e.x : 0, RotateY ? e.y : 0, RotateZ ? e.z : 0} +
                                  offset);
}
