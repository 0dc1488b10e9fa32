#include "game/fighters/DetectActorState.h"

#include "game/fighters/ActionActor.h"
#include "game/fighters/DamageVolume.h"

void DetectActorState::Start() {}
void DetectActorState::Update() {}
