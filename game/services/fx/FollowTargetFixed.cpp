/*
 * The offset is stored as target minus own position, so UpdatePosition subtracts it; with no
 * target at Start it stays unchanged.
 */
#include "game/services/fx/FollowTargetFixed.h"

void FollowTargetFixed::Start() {
    if (platform::SceneObject* target = Target.Get())
        offset = target->GetTransform().Position() - GetTransform().Position();
}

void FollowTargetFixed::UpdatePosition() {
    if (platform::SceneObject* target = Target.Get())
        GetTransform().SetPosition(target->GetTransform().Position() - offset);
}
