/*
 * Calls the named operation on the target; with the target unset or gone, nothing happens.
 */
#include "game/services/ui/OnLongPressNotify.h"

void OnLongPressNotify::OnLongPress() {
    if (platform::SceneObject* target = TargetGameObject.Get()) target->CallNamed(MethodName, &Object());
}
