/*
 * Looks for a parent every frame, so an object attached again later is detached too.
 */
#include "game/services/fx/EscapeSelfApply.h"

#include "platform/engine/SceneObject.h"

void EscapeSelfApply::AfterUpdate() {
    if (GetTransform().Parent()) GetTransform().SetParent(nullptr, true);
}
