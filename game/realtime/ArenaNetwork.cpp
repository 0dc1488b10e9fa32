#include "game/realtime/ArenaNetwork.h"

#include "game/fighters/ActionActor.h"

void ArenaNetwork::Awake() {
    if (auto* fighter = Object().GetComponent<ActionActor>())
        actionActorScript = fighter->HandleOf<ActionActor>();
}
