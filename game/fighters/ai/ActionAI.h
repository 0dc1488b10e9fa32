#pragma once
// The AI of a computer-controlled fighter, and of the own fighter's auto-play: it runs only where its
// fighter is driven (the master client, or the owner's client), chooses a condition of its behaviour, a
// movement strategy, a skill and a target, and acts through the fighter's own slot operations.
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

class ActionActor;

class ActionAI : public platform::Component {
public:
    // ---- Decisions, targets and casting ----

    // ---- Movement and steering ----
};
