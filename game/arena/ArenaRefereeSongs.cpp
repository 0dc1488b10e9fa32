// The local player's singing power: reset at each song, raised by each judged note.
#include <algorithm>
#include <cstdint>

#include "game/arena/ArenaReferee.h"
#include "game/data/tables/BuffData.h"
#include "game/data/tables/SkillComponentData.h"
#include "game/fighters/ActionActor.h"
#include "game/realtime/ArenaNetwork.h"
#include "platform/core/Log.h"
#include "platform/multiplayer/SyncedView.h"

namespace {

// Whole numbers up to this cap are exact in a float, so adding whole points of power loses
// nothing.
constexpr float kMaxSingPower = 99999;

// The effect goes to every client, the sender included. A battle object without a view sends
// nothing.
void SendSingFX(platform::SceneObject& battle, const std::string& targetName, const std::string& charge) {
    if (auto* view = battle.GetComponent<platform::net::SyncedView>())
        view->RPC("Arena_SingFX", platform::net::RemoteCallTarget::All, targetName, charge);
}

}  // namespace

// A step counts as crossed when it lies above the old power and at or below the new one, so
// callers must run this before they raise SingPower. With power 90 and 10 added, a step at 100
// shows now and not again on the next note; a large gain can show several steps at once.
void ArenaReferee::SendCrossedStages(const std::string& targetName, float power, float add) {
    if (!ssDataInfo || !ssDataInfo->songSkill) return;
    for (const SongData::SongSkillDataInfo& stage : *ssDataInfo->songSkill) {
        float threshold = static_cast<float>(stage.threshold);
        if (power < threshold && threshold <= power + add)
            SendSingFX(Object(), targetName, stage.chargePrefabName);
    }
}

void ArenaReferee::SingAdd(const std::string& targetName, float addValue) {
    SendCrossedStages(targetName, SingPower, addValue);
    SingPower = std::min(SingPower + addValue, kMaxSingPower);
}

void ArenaReferee::SingReset(const std::string& targetName, int skillID) {
    SingPower = 0;
    const SkillComponentData::SkillComponentDataInfo* step =
        SkillComponentData::GetInstance().GetSkillComponentInfo(skillID);
    // For a song skill the step's power field holds the id of the song.
    ssDataInfo = step ? SongData::GetInstance().GetSongInfo(static_cast<int>(step->power)) : nullptr;
    if (!ssDataInfo) {
        // Singing goes on without a song: notes still add power, no step shows, no gauge is favoured.
        SingType.clear();
        platform::Log::Warning("Song skill " + std::to_string(skillID) +
                               (step ? " names no song " + std::to_string(static_cast<int>(step->power))
                                     : std::string(" has no skill step")) +
                               ": singing without song steps");
        return;
    }
    static constexpr const char* kTypes[] = {"Alpha", "Beta", "Gamma"};
    if (ssDataInfo->type >= 0 && ssDataInfo->type < 3) SingType = kTypes[ssDataInfo->type];
    if (!ssDataInfo->songSkill) return;
    // Power starts at 0, so a step at 0 can never be crossed from below and has to be shown here.
    for (const SongData::SongSkillDataInfo& stage : *ssDataInfo->songSkill)
        if (stage.threshold < 1) SendSingFX(Object(), targetName, stage.chargePrefabName);
}

void ArenaReferee::SingHit(const std::string& targetName, const std::string& typeName, int buttonIndex) {
    ArenaNetwork* singer = Find(targetName);
    if (!singer) return;
    ActionActor* fighter = singer->actionActorScript.Get();
    auto sum = [&](BuffType kind, int BuffData::BuffDataInfo::*parameter) {
        return fighter ? fighter->SumBuffParameter(kind, parameter) : 0;
    };
    const int64_t S1 = sum(BuffType::MORE_CR_MORE_POWER, &BuffData::BuffDataInfo::parameter1);
    const int64_t v = singer->Status(typeName);
    // The product is formed in 64 bits because three factors can exceed 32. Button 3 with a gauge
    // of 100 and no buff gives 3 × 100 × 100 = 30000, hence 3 points; anything below 10000 still
    // earns 1.
    const int64_t raw = int64_t{buttonIndex} * (S1 + 100) * v;
    int64_t d = raw < 10000 ? 1 : raw / 10000;
    if (typeName == SingType) {
        // The song's own gauge doubles the points, and the buff raises that further: 3 points
        // become 6, or 9 with S2 at 50.
        const int64_t S2 = sum(BuffType::RIGHT_SONG_RIGHT_SING, &BuffData::BuffDataInfo::parameter1);
        d = d * (S2 + 100) * 2 / 100;
    }
    SendCrossedStages(targetName, SingPower, static_cast<float>(d));
    SingPower = std::min(SingPower + static_cast<float>(d), kMaxSingPower);

    const int64_t T = sum(BuffType::MORE_CR_MORE_POWER, &BuffData::BuffDataInfo::parameter2);
    // A note costs a twentieth of the gauge, more with T: 100 falls to 95, or to 90 with T at 100.
    // Without the buff, integer division makes a gauge below 20 lose nothing.
    const int64_t drained = v - v * (T + 100) / 2000;
    // A T above 1900 would cost more than the gauge holds, so the result is kept from going below
    // 0.
    singer->SetStatus(typeName, static_cast<int32_t>(std::clamp<int64_t>(drained, 0, INT32_MAX)));
}
