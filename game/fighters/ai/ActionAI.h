#pragma once
// The AI of a computer-controlled fighter, and of the own fighter's auto-play: it runs only where its
// fighter is driven (the master client, or the owner's client), chooses a condition of its behaviour, a
// movement strategy, a skill and a target, and acts through the fighter's own slot operations.
#include <vector>

#include "platform/core/Math.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Task.h"

class ActionActor;

namespace platform {
class SceneObject;
}

class ActionAI : public platform::Component {
public:
    // ---- Decisions, targets and casting ----

    // ---- Movement and steering ----
    // Every object whose AI is enabled, and the push that keeps team-mates apart while they walk.
    class Flocking {
    public:
        static Flocking& instance();

        std::vector<platform::SceneObject*> objects;
        float maxDistance = 1;
        float maxAcceleration = 5;

        void Add(platform::SceneObject* o);
        void Remove(platform::SceneObject* o);
        float GetRadius(platform::SceneObject* o) const;
        platform::Vector3 GetSeparationAcc(platform::SceneObject* main) const;
        // The unit direction a walk hands to the fighter: `dir` with the separation blended in.
        static platform::Vector3 Steer(platform::Vector3 dir, platform::Vector3 sepAcc);
    };

    // Movement tasks: each does nothing until first stepped; the AI cycle steps them by hand.
    platform::Task MoveStrategyStandby();
    platform::Task MoveStrategyClose();
    platform::Task MoveStrategyKeepAtkDistance();
    platform::Task MoveStrategyFollowSomeone(platform::Handle<ActionActor> someone);
    platform::Task MoveStrategyFollow();
    platform::Task MoveStrategyFollowAllySinger();
    platform::Task MoveStrategyFlee();
    platform::Task TowardTo(platform::Vector3 target);
    platform::Task TowardToDir(platform::Vector3 direction);
    platform::Task MoveTo(platform::Vector3 destination);
    platform::Task MoveToward(platform::Vector3 direction, float secs);
    platform::Task WaitSeconds(float seconds);
    platform::Task WaitRoutine(platform::Task routine, float seconds);
};
