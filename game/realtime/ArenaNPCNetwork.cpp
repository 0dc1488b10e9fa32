#include "game/realtime/ArenaNPCNetwork.h"

#include "game/fighters/ActionActor.h"

void ArenaNPCNetwork::Awake() {
    ArenaNetwork::Awake();
}

void ArenaNPCNetwork::Init(int) {}
