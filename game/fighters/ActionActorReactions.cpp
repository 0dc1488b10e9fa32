// Wounds, stuns, knock-backs, deaths, counters, clip events and social animations.
#include "game/fighters/ActionActor.h"

#include "platform/engine/NamedOperations.h"

void ActionActor::DeclareReactionOperations(platform::OperationTable&) {}
