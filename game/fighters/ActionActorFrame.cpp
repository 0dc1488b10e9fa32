// The frame step, movement, the camera and lock-on.
#include "game/fighters/ActionActor.h"

#include "platform/engine/NamedOperations.h"

void ActionActor::DeclareFrameOperations(platform::OperationTable&) {}
