/*
 * The delay is read once, in Start; later changes don't move a scheduled destruction.
 */
#include "game/services/fx/SelfDestruct.h"

#include "platform/engine/SceneManager.h"

void SelfDestruct::Start() {
    if (selfdestruct_in != 0) Object().Manager().Destroy(&Object(), selfdestruct_in);
}
