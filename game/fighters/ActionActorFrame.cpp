// The frame step, movement, the camera and lock-on.
#include "game/fighters/ActionActor.h"

#include "platform/engine/NamedOperations.h"

void ActionActor::DeclareFrameOperations(platform::OperationTable& ops) {
    ops.Add("CB_Lock", &ActionActor::CB_Lock);
}

void ActionActor::Update() {}
void ActionActor::LateUpdate() {}
void ActionActor::LookAt(platform::Vector3) {}
void ActionActor::CB_Lock() {}
