#pragma once
// Follows a fighter's action state for an effect placed on it (a skill cut-in camera, a hit volume). So far
// it only names the fighter it watches; what it does on a state change comes with the hit volumes.
//
//   copy->AddComponent<DetectActorState>()->AA = fighter->HandleOf<ActionActor>();
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

class ActionActor;

class DetectActorState : public platform::Component {
public:
    platform::Handle<ActionActor> AA;
};
