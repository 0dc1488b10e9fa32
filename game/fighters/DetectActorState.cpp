/*
 * Checks the watched fighter's action state every frame and gives the object back once that state
 * is down, knocked or stunned.
 */
#include "game/fighters/DetectActorState.h"

#include "game/fighters/ActionActor.h"
#include "game/fighters/DamageVolume.h"
#include "game/services/PooledCopies.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"

void DetectActorState::Start() {
    auto* volume = Object().GetComponent<DamageVolume>();
    dv = volume ? volume->HandleOf<DamageVolume>() : platform::Handle<DamageVolume>{};
}

void DetectActorState::Update() {
    ActionActor* fighter = AA.Get();
    if (!fighter) return;
    switch (fighter->CurrentActionState()) {
        case ActionActor::Down:
        case ActionActor::KnockDown:
        case ActionActor::Knocking:
        case ActionActor::Stun:
            break;
        default:
            return;
    }
    DamageVolume* volume = dv.Get();
    // Only a volume with attachPlayer off is spared; an object without any volume falls through
    // and is retired.
    if (volume && !volume->attachPlayer) return;
    GiveBackCopy(Object());
}
