// Buffs, shields, auras and passive records of a fighter.
#include "game/fighters/ActionActor.h"

#include "game/data/tables/BuffData.h"
#include "game/realtime/ArenaNetwork.h"
#include "platform/engine/NamedOperations.h"

void ActionActor::DeclareBuffOperations(platform::OperationTable&) {}

void ActionActor::AddBuff(int, int) {}
void ActionActor::RemoveBuff(int) {}
void ActionActor::RemoveBuffs() {}
bool ActionActor::HasShield() {
    if (isNPC) {
        auto* net = Object().GetComponent<ArenaNetwork>();
        return net && net->Status("Shield") > 0;
    }
    return GetShield() != nullptr;
}
BuffRecord* ActionActor::GetShield() {
    if (isNPC) return nullptr;
    for (BuffRecord& record : buffPool)
        if (record.Type == static_cast<int>(BuffType::SHIELD)) return &record;
    return nullptr;
}
