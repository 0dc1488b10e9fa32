// The referee's clock: everything in the battle rules that runs on time rather than on a remote call.
// Every client runs it for every fighter on its own copy of the status tables; the owner's stream then
// replaces the others' copies. It stands still outside GameStart.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "game/arena/ArenaMain.h"
#include "game/arena/ArenaReferee.h"
#include "game/arena/UIDamageText.h"
#include "game/data/tables/BuffData.h"
#include "game/fighters/ActionActor.h"
#include "game/realtime/ArenaNetwork.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/multiplayer/MultiplayerClient.h"

namespace {

constexpr int kSpectatorTeam = 5566;
constexpr int kSingerClass = 4;
constexpr float kSongChargePerSecond = 10;

int Clamped(int64_t v) {
    return static_cast<int>(
        std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

bool IsSpectator() {
    const ArenaMain* arena = ArenaMain::Instance();
    return arena && arena->myTeam == kSpectatorTeam;
}

}  // namespace

void ArenaReferee::Update() {
    if (GameState != ArenaGameState::GameStart) return;
    const float dt = platform::Engine::Require().GetTime().DeltaTime();

    // Song charge of the local player's own fighter.
    const std::string me = LocalFighterName();
    if (!IsSpectator())
        if (ArenaNetwork* mine = Find(me))
            if (ActionActor* fighter = mine->actionActorScript.Get();
                fighter && fighter->CurrentActionState() == ActionActor::Singing)
                SingAdd(me, dt * kSongChargePerSecond);

    // Whole seconds: one in an ordinary frame, several after a long one.
    CB_AddSP -= dt;
    if (CB_AddSP < 0) {
        int seconds = 0;
        while (CB_AddSP < 0) {
            CB_AddSP += 1;
            ++seconds;
        }
        RegenerateSP(seconds);
    }

    TickBuffs(dt);
    HandlePassiveSkill();
}

int ArenaReferee::SPRecoverSum(const ActionActor& fighter) {
    int64_t sum = 0;
    for (const BuffRecord& buff : fighter.buffPool)
        if (buff.Type == static_cast<int>(BuffType::SP_RECOVER_BUFF))
            if (const BuffData::BuffDataInfo* row = BuffData::GetInstance().GetBuffInfo(buff.ID))
                sum += int64_t{row->parameter1} * buff.Stack;
    return Clamped(sum);
}

void ArenaReferee::RegenerateSP(int seconds) {
    auto regenerate = [&](const std::string& name) {
        ArenaNetwork* network = Find(name);
        ActionActor* fighter = network ? network->actionActorScript.Get() : nullptr;
        if (!fighter) return;
        // The buff sum counts once, however many seconds passed.
        const int amount = Clamped(int64_t{seconds} + SPRecoverSum(*fighter));
        if (amount >= 1) Arena_ChangeSP(name, amount);
    };
    auto& client = platform::net::MultiplayerClient::Get();
    if (const platform::net::Room* room = client.CurrentRoom())
        for (const auto& member : room->Players())
            regenerate("User" + std::to_string(member->ActorNumber()));
    // Single play: the two HUD allies are computer-controlled and regenerate like players.
    if (client.OfflineMode())
        if (const ArenaMain* arena = ArenaMain::Instance())
            for (const std::string* ally : {&arena->gameObjectName_ally1, &arena->gameObjectName_ally2})
                if (!ally->empty()) regenerate(*ally);

    // The local singer's "Gamma" refills by a point a second, without a cap.
    int32_t myClass = 0;
    if (!IsSpectator() && client.LocalPlayer().TryGetProperty("Class", myClass) && myClass == kSingerClass)
        if (ArenaNetwork* mine = Find(LocalFighterName()))
            mine->SetStatus("Gamma", Clamped(int64_t{mine->Status("Gamma")} + seconds));
}

const std::vector<std::string>& ArenaReferee::RosterNames() {
    clockNames_.resize(actorNetwork.size());
    size_t n = 0;
    for (const auto& entry : actorNetwork)
        clockNames_[n++] = entry.first;
    return clockNames_;
}

void ArenaReferee::TickBuffs(float dt) {
    for (const std::string& name : RosterNames()) {
        ArenaNetwork* network = Find(name);
        ActionActor* fighter = network ? network->actionActorScript.Get() : nullptr;
        if (!fighter) continue;
        // By index, reading the length again: a tick that ends the fighter clears its buffs.
        for (size_t i = 0; i < fighter->buffPool.size(); ++i) {
            BuffRecord& buff = fighter->buffPool[i];
            const auto type = static_cast<BuffType>(buff.Type);
            if (type != BuffType::HP_RECOVER_TICK && type != BuffType::HP_DAMAGE_TICK &&
                type != BuffType::SP_RECOVER_TICK && type != BuffType::SP_DAMAGE_TICK)
                continue;
            buff.Extend -= dt;
            if (!(buff.Extend < 0)) continue;
            const BuffData::BuffDataInfo* row = BuffData::GetInstance().GetBuffInfo(buff.ID);
            if (!row) continue;
            const int amount = Clamped(int64_t{row->parameter2} * buff.Stack);
            // The full period again; what the timer overshot is dropped.
            buff.Extend = static_cast<float>(row->parameter1);
            const std::string& target = fighter->Object().Name();
            switch (type) {
                case BuffType::HP_RECOVER_TICK:
                    Arena_ChangeHP(target, amount);
                    fighter->DamageBoard(amount, UIDamageText::Green);
                    break;
                case BuffType::HP_DAMAGE_TICK:
                    Arena_ChangeHP(target, -amount);
                    fighter->DamageBoard(-amount, UIDamageText::Red);
                    break;
                case BuffType::SP_RECOVER_TICK:
                    Arena_ChangeSP(target, amount);
                    break;
                default:
                    Arena_ChangeSP(target, -amount);
                    break;
            }
        }
    }
}
