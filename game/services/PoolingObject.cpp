/*
 * Adds frame time to a copy in use; a total equal to Lifetime does not end it yet.
 */
#include "game/services/PoolingObject.h"

#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"

void PoolingObject::Update() {
    if (IsDead) return;
    Activetime += Object().Manager().GetEngine().GetTime().DeltaTime();
    if (!(Activetime > Lifetime)) return;
    IsDead = true;
    Activetime = 0;
    Object().SetActive(false);
}
