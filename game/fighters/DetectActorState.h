#pragma once
// Ties an effect placed for a fighter (a skill's self effect, a hit volume, a cut-in camera) to the
// fighter's action state: once the fighter is knocked out of its attack the effect is retired, unless it
// is a hit volume that does not follow the fighter (thrown or placed ones fly on).
//
//   copy->AddComponent<DetectActorState>()->AA = fighter->HandleOf<ActionActor>();
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

class ActionActor;
class DamageVolume;

class DetectActorState : public platform::Component {
public:
    platform::Handle<ActionActor> AA;
    // The volume on the same object, taken when the watcher starts.
    platform::Handle<DamageVolume> dv;

    static constexpr auto CopyMembers() { return platform::CopyRemapped(&DetectActorState::AA); }

protected:
    void Start() override;
    void Update() override;
};
