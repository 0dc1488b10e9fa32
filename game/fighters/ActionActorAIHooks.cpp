// The operations the AI drives the fighter through.
#include "game/fighters/ActionActor.h"

#include "platform/engine/NamedOperations.h"

void ActionActor::DeclareAIOperations(platform::OperationTable&) {}
