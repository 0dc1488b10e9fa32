/*
 * Start records the pose in world space, so the reset holds even if a parent has moved; scale is
 * not restored.
 */
#include "game/services/fx/Reset.h"

#include "platform/engine/Input.h"
#include "platform/engine/SceneObject.h"

void Reset::Start() {
    startPos = GetTransform().Position();
    startRot = GetTransform().Rotation();
}

void Reset::Update() {
    if (!platform::Input::GetKeyUp(platform::KeyId::R)) return;
    GetTransform().SetPosition(startPos);
    GetTransform().SetRotation(startRot);
}
