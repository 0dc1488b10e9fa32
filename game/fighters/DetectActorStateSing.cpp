#include "game/fighters/DetectActorStateSing.h"

#include "game/fighters/ActionActor.h"
#include "game/services/PoolingObject.h"
#include "platform/engine/SceneManager.h"

void DetectActorStateSing::Update() {
    ActionActor* fighter = AA.Get();
    if (fighter && fighter->CurrentActionState() == ActionActor::Singing) return;
    platform::SceneObject& effect = Object();
    effect.SetActive(false);
    if (auto* marker = effect.GetComponent<PoolingObject>())
        marker->IsDead = true;
    else
        effect.Manager().Destroy(&effect);
}
