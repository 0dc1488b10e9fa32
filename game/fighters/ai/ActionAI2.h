#pragma once
// A simple chase AI for a computer-controlled fighter whose template carries it: on the master client,
// while the match runs, it chases the nearest player, circles that player once close, then stands and
// side-steps in one-second bouts, and now and then uses the slot whose range fits the distance best.
// Nothing adds it at run time. `stupidTime`, `stupidThing` and `stupidFind` keep their historic names.
//
//   {"components": [{"type": "ActionActor", "isNPC": true}, {"type": "ActionAI2"}, ...]}
//
// The number after the object's three-letter prefix ("NPC" + view id) gives each fighter its own angle
// slice by the player and its circling side; a name without one has no slice and circles to the left.
#include <optional>
#include <vector>

#include "platform/core/Math.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

class ActionActor;

namespace platform {
class TemplateComponents;
}

class ActionAI2 : public platform::Component {
public:
    platform::Handle<ActionActor> actionActor;
    // Found player fighters, never removed (a destroyed one reads as empty and is skipped).
    std::vector<platform::Handle<ActionActor>> playerActors;
    // Actor numbers of the room members whose fighter has been found.
    std::vector<int> playerIDList;
    // Seconds close to the player since the last reset.
    float stupidTime = 0;
    // The current bout: 0 stand, 1 walk right, 2 walk left, 3 stand.
    int stupidThing = 0;
    // In bout mode: the fighter has found its place by the player.
    bool stupidFind = false;

    static constexpr auto CopyMembers() {
        return platform::CopyFresh(&ActionAI2::actionActor, &ActionAI2::playerActors,
                                   &ActionAI2::playerIDList);
    }

    static void RegisterTemplateType(platform::TemplateComponents& types);

    // `index` 0 to 3 for slot Q to R: the step's power when the slot is ready and `distance` is within the
    // step's range (both ends included), else -1.
    float GetSkillPower(int index, float distance) const;

protected:
    void WhenWoken() override;
    void Update() override;

private:
    void FindPlayers();
    ActionActor* NearestPlayer(ActionActor& self);
    void MoveBy(ActionActor& self, ActionActor& player, platform::Vector3 v, float distance);
    void MaybeUseSkill(ActionActor& self, platform::Vector3 v, float distance);
    // The number after the name's first three characters, when the rest is a decimal number.
    std::optional<int> NameNumber() const;
};
