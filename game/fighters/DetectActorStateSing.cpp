/*
 * Gives the object back on the first frame when its handle yields no singing fighter.
 */
#include "game/fighters/DetectActorStateSing.h"

#include "game/fighters/ActionActor.h"
#include "game/services/PooledCopies.h"

void DetectActorStateSing::Update() {
    ActionActor* fighter = AA.Get();
    if (fighter && fighter->CurrentActionState() == ActionActor::Singing) return;
    GiveBackCopy(Object());
}
