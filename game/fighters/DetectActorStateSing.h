#pragma once
// Ties a charge effect to its singer: the first frame the fighter is gone or no longer sings, the effect
// goes back to its pool (or is destroyed when it has no pool marker).
//
//   copy->AddComponent<DetectActorStateSing>()->AA = fighter->HandleOf<ActionActor>();
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

class ActionActor;

class DetectActorStateSing : public platform::Component {
public:
    platform::Handle<ActionActor> AA;

protected:
    void Update() override;
};
