// Hit volumes made by the fighter and the attack clip events.
#include "game/fighters/ActionActor.h"

#include "platform/engine/NamedOperations.h"

void ActionActor::DeclareHitOperations(platform::OperationTable&) {}
