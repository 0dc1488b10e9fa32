// Passive skills: standing rules of a fighter that add or remove buffs when a condition holds. Most kinds
// are evaluated by every client for every fighter from its own copy of the inputs; the combo and gauge
// kinds depend on what only the owning client knows, so that client alone decides them and spreads the
// result through "Arena_AddBuff" and "Arena_RemoveBuff".
#include <cstdint>

#include "game/arena/ArenaCalls.h"
#include "game/arena/ArenaEvent.h"
#include "game/arena/ArenaReferee.h"
#include "game/arena/ComboManager.h"
#include "game/data/tables/PassiveData.h"
#include "game/fighters/ActionActor.h"
#include "game/realtime/ArenaNetwork.h"
#include "platform/engine/Engine.h"

namespace {

constexpr int kSingerClass = 4;

// value within [lower, upper] thousandths of maximum, each bound truncated toward zero.
bool InBand(int32_t value, int32_t maximum, int lower, int upper) {
    const int64_t low = int64_t{lower} * maximum / 1000;
    const int64_t high = int64_t{upper} * maximum / 1000;
    return value >= low && value <= high;
}

float MatchTime() {
    const ArenaEvent* script = ArenaEvent::Instance();
    return script ? script->gameTime : 0;
}

}  // namespace

void ArenaReferee::AddAllPassiveTriggerBuff(ActionActor& targetAA,
                                            const PassiveData::PassiveDataInfo& passiveDataInfo,
                                            bool isCheckHas, bool SendPacket) {
    for (int id : passiveDataInfo.triggerBuff) {
        if (isCheckHas && targetAA.HasBuff(id)) continue;
        if (SendPacket)
            ArenaCalls::Send<"Arena_AddBuff">(*this, int32_t{id});
        else
            targetAA.AddBuff(id, 1);
    }
}

void ArenaReferee::RemoveAllPassiveTriggerBuff(ActionActor& targetAA,
                                               const PassiveData::PassiveDataInfo& passiveDataInfo,
                                               bool SendPacket) {
    for (int id : passiveDataInfo.triggerBuff) {
        if (SendPacket)
            ArenaCalls::Send<"Arena_RemoveBuff">(*this, int32_t{id});
        else
            targetAA.RemoveBuff(id);
    }
}

void ArenaReferee::HandlePassiveSkill() {
    const float dt = platform::Engine::Require().GetTime().DeltaTime();
    const float now = MatchTime();
    // Names first: a buff added here can end a fighter, which may take it out of the roster.
    for (const std::string& name : RosterNames()) {
        ArenaNetwork* network = Find(name);
        ActionActor* fighter = network ? network->actionActorScript.Get() : nullptr;
        if (!fighter) continue;
        // Adding or removing buffs never touches the passive pool, so the references hold.
        for (PassiveRecord& record : fighter->passivePool) {
            const PassiveData::PassiveDataInfo& row = record.passiveDataInfo;
            switch (static_cast<PassiveType>(row.type)) {
                case PassiveType::TIMER:
                    if (record.Count == 0) {
                        if (row.parameter1 >= 0) {
                            if (!(now >= static_cast<float>(row.parameter1))) break;
                            AddAllPassiveTriggerBuff(*fighter, row, false, false);
                        }
                        // A negative first time is skipped but counted.
                        record.Count = 1;
                        if (row.parameter2 >= 1) record.Extend = static_cast<float>(row.parameter3);
                    } else if (record.Count <= static_cast<float>(row.parameter2)) {
                        record.Extend -= dt;
                        if (record.Extend <= 0) {
                            AddAllPassiveTriggerBuff(*fighter, row, false, false);
                            record.Count += 1;
                            if (record.Count <= static_cast<float>(row.parameter2))
                                record.Extend = static_cast<float>(row.parameter3);
                        }
                    }
                    break;
                case PassiveType::HP_VALUE:
                case PassiveType::SP_VALUE: {
                    if (record.Count == 1 && row.parameter3 == 1) break;
                    const bool hp = row.type == static_cast<int>(PassiveType::HP_VALUE);
                    const bool inBand = InBand(network->Status(hp ? "HP" : "SP"),
                                               network->Status(hp ? "MaxHP" : "MaxSP"), row.parameter1,
                                               row.parameter2);
                    if (inBand && row.parameter3 != 0) {
                        AddAllPassiveTriggerBuff(*fighter, row, false, false);
                        record.Count += 1;
                    } else if (inBand) {
                        AddAllPassiveTriggerBuff(*fighter, row, true, false);
                    } else if (row.parameter3 == 0) {
                        RemoveAllPassiveTriggerBuff(*fighter, row, false);
                    }
                    break;
                }
                case PassiveType::COMBO_HIT: {
                    if (!fighter->isControllable) break;
                    const ComboManager* combo = ComboManager::GetInstance();
                    const int32_t hits = combo ? combo->hits : 0;
                    if (hits < row.parameter1)
                        RemoveAllPassiveTriggerBuff(*fighter, row, true);
                    else
                        AddAllPassiveTriggerBuff(*fighter, row, true, true);
                    break;
                }
                case PassiveType::ALPHA_VALUE:
                case PassiveType::BETA_VALUE:
                case PassiveType::GAMMA_VALUE: {
                    if (!fighter->isControllable || fighter->myClass != kSingerClass) break;
                    static constexpr const char* kGauges[] = {"Alpha", "Beta", "Gamma"};
                    const int32_t v =
                        network->Status(kGauges[row.type - static_cast<int>(PassiveType::ALPHA_VALUE)]);
                    if (v >= row.parameter1 && v <= row.parameter2)
                        AddAllPassiveTriggerBuff(*fighter, row, true, true);
                    else
                        // Only here: the other clients keep the buff until it runs out.
                        RemoveAllPassiveTriggerBuff(*fighter, row, false);
                    break;
                }
                case PassiveType::GAIN_ALPHA:
                case PassiveType::GAIN_BETA:
                case PassiveType::GAIN_GAMMA:
                case PassiveType::HP_HURT:
                    // One trigger a frame; a large gain is spent over several frames.
                    if ((row.parameter2 == 0 || record.Count < static_cast<float>(row.parameter2)) &&
                        record.Extend >= static_cast<float>(row.parameter1)) {
                        record.Extend -= static_cast<float>(row.parameter1);
                        AddAllPassiveTriggerBuff(*fighter, row, false, false);
                        record.Count += 1;
                    }
                    break;
                default:
                    break;
            }
        }
    }
}
