// Buffs, shields, auras and passive records of a fighter.
#include <algorithm>

#include "game/fighters/ActionActor.h"
#include "game/realtime/ArenaNetwork.h"
#include "platform/engine/NamedOperations.h"

void ActionActor::DeclareBuffOperations(platform::OperationTable&) {}

void ActionActor::AddBuff(int, int) {}
void ActionActor::RemoveBuff(int) {}
void ActionActor::RemoveBuffs() {}

bool ActionActor::HasBuff(int buffID) const {
    return std::any_of(buffPool.begin(), buffPool.end(), [&](const BuffRecord& b) { return b.ID == buffID; });
}

bool ActionActor::HasBuffType(BuffType buffType) const {
    return std::any_of(buffPool.begin(), buffPool.end(),
                       [&](const BuffRecord& b) { return b.Type == static_cast<int>(buffType); });
}

int ActionActor::SumBuffParameter(BuffType buffType, int BuffData::BuffDataInfo::*parameter) const {
    int sum = 0;
    for (const BuffRecord& b : buffPool) {
        if (b.Type != static_cast<int>(buffType)) continue;
        if (const BuffData::BuffDataInfo* row = BuffData::GetInstance().GetBuffInfo(b.ID))
            sum += row->*parameter * b.Stack;
    }
    return sum;
}

bool ActionActor::HasShield() const {
    if (isNPC) {
        auto* net = Object().GetComponent<ArenaNetwork>();
        return net && net->Status("Shield") > 0;
    }
    return HasBuffType(BuffType::SHIELD);
}

BuffRecord* ActionActor::GetShield() {
    if (isNPC) return nullptr;
    auto it = std::find_if(buffPool.begin(), buffPool.end(),
                           [](const BuffRecord& b) { return b.Type == static_cast<int>(BuffType::SHIELD); });
    return it == buffPool.end() ? nullptr : &*it;
}

std::optional<BuffData::BuffDataInfo> ActionActor::GetShieldDataInfo() const {
    if (isNPC) return NPC_ShieldDataInfo;
    return std::nullopt;
}

void ActionActor::RefreshBuffUI() {}
void ActionActor::BuildNPCShield() {}
void ActionActor::AddPassiveRecords() {}
