#include "game/fighters/NPCHelper.h"

#include "platform/engine/NamedOperations.h"

void NPCHelper::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("Exec", &NPCHelper::Exec);
}

void NPCHelper::Exec() {}
