// Buffs, shields, auras and passive records of a fighter.
#include "game/fighters/ActionActor.h"

#include "platform/engine/NamedOperations.h"

void ActionActor::DeclareBuffOperations(platform::OperationTable&) {}

void ActionActor::AddBuff(int, int) {}
void ActionActor::RemoveBuff(int) {}
void ActionActor::RemoveBuffs() {}
