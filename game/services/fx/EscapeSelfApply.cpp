#include "game/services/fx/EscapeSelfApply.h"

#include "platform/engine/SceneObject.h"

void EscapeSelfApply::LateUpdate() {
    if (GetTransform().Parent()) GetTransform().SetParent(nullptr, true);
}
