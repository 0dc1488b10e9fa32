/*
 * Keeps the roster of fighters by battle name and applies HP, SP and shield changes to them. A
 * change looks up its target, stops if the fighter is missing or Down, and writes a value held
 * between 0 and the maximum into the status table; a player's shield lives in a buff instead. HP
 * that ends at 0 leads into the death steps, which fallen_ limits to one run per life until the
 * name is registered again or revived. Every client runs these changes, so steps that must happen
 * once are left to the master or to the fighter's owner.
 */
#include "game/arena/ArenaReferee.h"

#include <algorithm>

#include "game/arena/ArenaCalls.h"
#include "game/arena/ArenaEvent.h"
#include "game/arena/ArenaMain.h"
#include "game/data/assets/FileManager.h"
#include "game/data/tables/BuffData.h"
#include "game/data/tables/NPCData.h"
#include "game/data/tables/StageInfoData.h"
#include "game/fighters/ActionActor.h"
#include "game/realtime/ArenaNetwork.h"
#include "game/realtime/RelayManager.h"
#include "game/services/PooledCopies.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"

namespace {

// Held through the engine rather than in a static, so several client engines in one process each
// find their own referee.
struct ArenaRefereeSlot {
    platform::Handle<ArenaReferee> instance;
};

constexpr int kShield = static_cast<int>(BuffType::SHIELD);

bool IsNPCName(const std::string& name) {
    return name.starts_with("NPC");
}

bool IsMaster() {
    return platform::net::MultiplayerClient::Get().IsRoomHost();
}

// A player without the "Team" property counts as team 0.
int LocalTeam() {
    int32_t team = 0;
    platform::net::MultiplayerClient::Get().LocalPlayer().TryGetProperty("Team", team);
    return team;
}

// The guard every status change shares: registered, its fighter not Down.
ArenaNetwork* Changeable(const ArenaReferee& referee, const std::string& name, ActionActor*& fighter) {
    ArenaNetwork* network = referee.Find(name);
    if (!network) return nullptr;
    fighter = network->actionActorScript.Get();
    // A registered component without a fighter object still passes, with fighter left null. HP and
    // SP changes go on in that case; the shield change needs the fighter and checks for it.
    if (fighter && fighter->CurrentActionState() == ActionActor::Down) return nullptr;
    return network;
}

// The caller must have checked stageInfo. Condition k feeds counter k, and conditions past the
// third are ignored. With the list KillMonster, TotalDeaths, KillMonster, a kill raises counters 1
// and 3.
void CountStars(ArenaMain& arena, StageInfoData::StarConditionType kind, int add) {
    const StageInfoData::StageInfoDataInfo& stage = *arena.stageInfo;
    int* counters[] = {&arena.StarConditionCount1, &arena.StarConditionCount2, &arena.StarConditionCount3};
    for (size_t k = 0; k < 3 && k < stage.starCondition.size(); ++k)
        if (stage.starCondition[k] == kind) *counters[k] += add;
}

}  // namespace

ArenaReferee* ArenaReferee::Instance() {
    return platform::Engine::Require().Single<ArenaRefereeSlot>().instance.Get();
}

void ArenaReferee::WhenWoken() {
    platform::Engine::Require().Single<ArenaRefereeSlot>().instance = HandleOf<ArenaReferee>();
    actorNetwork.clear();
    ToAllPlayerOption = platform::net::EventTarget::All;
    InitDamageLog();
}

void ArenaReferee::Start() {
    CB_AddSP = 1;
}

// ---- Roster

void ArenaReferee::RegisterActor(const std::string& actorName, ArenaNetwork* component) {
    if (actorNetwork.count(actorName)) platform::Log::Error("Duplicate Register Actor ! : " + actorName);
    // A null component still takes the name: Find returns null for it, yet registering that name
    // again is logged as a duplicate.
    actorNetwork[actorName] =
        component ? component->HandleOf<ArenaNetwork>() : platform::Handle<ArenaNetwork>();
    // A pooled fighter registered again under its old name starts a new life.
    fallen_.erase(actorName);
}

ArenaNetwork* ArenaReferee::Find(const std::string& actorName) const {
    auto it = actorNetwork.find(actorName);
    return it == actorNetwork.end() ? nullptr : it->second.Get();
}

std::string ArenaReferee::LocalFighterName() {
    return "User" + std::to_string(platform::net::MultiplayerClient::Get().LocalPlayer().ActorNumber());
}

// Builds both lists aside and then replaces the old ones, so outside a room both end up empty. A
// member without "RankLevel" is listed with 0.
void ArenaReferee::UpdatePlayerList() {
    platform::OrderedTextMap names;
    platform::OrderedMap<int> ranks;
    if (const platform::net::Room* room = platform::net::MultiplayerClient::Get().CurrentRoom())
        for (const auto& member : room->Players()) {
            std::string key = "User" + std::to_string(member->ActorNumber());
            int32_t rank = 0;
            member->TryGetProperty("RankLevel", rank);
            names.Set(key, member->NickName());
            ranks.Set(key, rank);
        }
    playerList = std::move(names);
    playerRankLevelList = std::move(ranks);
}

// ---- Status changes

void ArenaReferee::Arena_ChangeSP(const std::string& targetName, int value) {
    ActionActor* fighter = nullptr;
    ArenaNetwork* network = Changeable(*this, targetName, fighter);
    if (!network || !network->HasStatus("SP")) return;
    // Adds in 64 bits so that a huge value cannot overflow. With SP 95 of 100, +20 gives 115 and
    // is cut to 100, while -200 gives -105 and the next line raises it to 0.
    int64_t sp = std::min<int64_t>(int64_t{network->Status("SP")} + value, network->Status("MaxSP"));
    network->SetStatus("SP", static_cast<int32_t>(std::max<int64_t>(sp, 0)));
}

void ArenaReferee::Arena_ChangeHP(const std::string& targetName, int value) {
    ActionActor* fighter = nullptr;
    ArenaNetwork* network = Changeable(*this, targetName, fighter);
    if (!network || !network->HasStatus("HP")) return;
    int64_t hp = std::min<int64_t>(int64_t{network->Status("HP")} + value, network->Status("MaxHP"));
    hp = std::max<int64_t>(hp, 0);
    // Written before the death steps, so whatever they call already finds the fighter at 0.
    network->SetStatus("HP", static_cast<int32_t>(hp));
    if (hp > 0) return;
    // Until the owner's Down arrives another change can leave the fighter at 0 again; its death counts
    // once per life all the same, so every client keeps the same counters.
    if (!fallen_.insert(targetName).second) return;
    RunDeathSteps(targetName, *network);
}

void ArenaReferee::RunDeathSteps(const std::string& targetName, ArenaNetwork& network) {
    // The handle keeps the steps safe if one of them takes the component away.
    platform::Handle<ArenaNetwork> keep = network.HandleOf<ArenaNetwork>();
    ArenaMain* arena = ArenaMain::Instance();
    const bool stage = RelayManager::stageType() == RelayManager::StageType::Stage;

    // Only the fighter's own client puts it Down; the others learn of that from the owner.
    if (targetName == LocalFighterName()) {
        network.CB_Dead();
        // In a "VIPSinger" battle the death of a player of class 4 loses the match for the team.
        // That player's own client sends it, so it goes out once.
        if (arena && isPVP && RelayManager::stageArea() == "VIPSinger" && arena->myClass == 4)
            DelayToSendPVPLose(arena->myTeam);
        if (arena && stage) arena->OpenRevivePanel();
    } else if (arena && stage) {
        if (targetName == arena->gameObjectName_ally1) arena->OpenRevivePanel2();
        if (targetName == arena->gameObjectName_ally2) arena->OpenRevivePanel3();
    }

    ActionActor* fighter = keep ? keep->actionActorScript.Get() : nullptr;
    // The master acts as owner for computer-controlled fighters. The handle is tested again
    // because the steps above may have removed the component.
    if (IsNPCName(targetName) && IsMaster() && keep) {
        keep->CB_Dead();
        if (ArenaEvent* script = ArenaEvent::Instance(); script && fighter) script->NPCDead(fighter->NPCID);
    }

    // Fetched afresh, since CB_Dead or the stage script may have taken the fighter away in the
    // meantime.
    fighter = keep ? keep->actionActorScript.Get() : nullptr;
    if (arena && arena->stageInfo) {
        // A computer-controlled fighter of team 0 does not count as a kill, whereas the death of
        // any player adds to TotalDeaths.
        if (IsNPCName(targetName) && fighter && fighter->myTeam != 0)
            CountStars(*arena, StageInfoData::StarConditionType::KillMonster, 1);
        if (targetName.starts_with("User")) CountStars(*arena, StageInfoData::StarConditionType::TotalDeaths, 1);
    }

    if (fighter) fighter->RemoveBuffs();
    // Comes after the last use of the component. Fighters on the local player's team stay
    // registered.
    if (IsNPCName(targetName) && fighter && fighter->myTeam != LocalTeam()) actorNetwork.erase(targetName);
    // Runs last so that the verdict sees the roster without the enemy just removed.
    Arena_DeathmatchWinOrLose(-1);
}

void ArenaReferee::Arena_ChangeShield(const std::string& targetName, int value) {
    ActionActor* fighter = nullptr;
    ArenaNetwork* network = Changeable(*this, targetName, fighter);
    if (!network || !fighter) return;
    if (fighter->isNPC)
        ChangeNPCShield(targetName, *network, *fighter, value);
    else
        ChangePlayerShield(*fighter, value);
}

void ArenaReferee::ChangeNPCShield(const std::string& targetName, ArenaNetwork& network, ActionActor& fighter,
                                   int value) {
    const int32_t shield = network.Status("Shield");
    const int32_t maxShield = network.Status("MaxShield");
    // The effect appears only when a shield rises from nothing; adding to one that is still up
    // shows no second copy. A missing row or effect skips the picture, and the status changes all
    // the same.
    if (value > 0 && shield <= 0) {
        const NPCData::NPCDataInfo* npc = NPCData::GetInstance().GetNPCDataInfo(fighter.NPCID);
        if (FileManager::TemplatePtr fx = npc ? FileManager::LoadFX(npc->shieldFX) : nullptr)
            if (platform::SceneObject* copy = TakeCopy(*fx)) {
                platform::Transform& t = copy->GetTransform();
                t.SetLocalPosition(GetTransform().LocalPosition());
                t.SetLocalRotation(platform::Quaternion::Identity());
                t.SetLocalScale(platform::Vector3::One());
                fighter.NPC_ShieldFX = copy->GetHandle();
            }
    }
    // With 30 left, -50 gives -20, which the next line lifts to 0, and the shield breaks.
    int64_t next = std::min<int64_t>(int64_t{shield} + value, maxShield);
    next = std::max<int64_t>(next, 0);
    network.SetStatus("Shield", static_cast<int32_t>(next));
    // Every client lowers the status, but only the master goes on, so the break is announced by
    // one client.
    if (next > 0 || !IsMaster()) return;
    ArenaCalls::Send<"Arena_ShieldBreak">(*this, targetName);
    // The stun needs a shield row whose parameter4 is at least 1; without it the shield breaks
    // with no stun.
    if (fighter.NPC_ShieldDataInfo && fighter.NPC_ShieldDataInfo->parameter4 >= 1)
        fighter.SetStun(static_cast<float>(fighter.NPC_ShieldDataInfo->parameter4));
}

void ArenaReferee::ChangePlayerShield(ActionActor& fighter, int value) {
    auto record = std::find_if(fighter.buffPool.begin(), fighter.buffPool.end(),
                               [](const BuffRecord& b) { return b.Type == kShield; });
    // Without a SHIELD buff nothing happens, even for a positive value: the buff has to exist
    // before it can be raised.
    if (record == fighter.buffPool.end()) return;
    // Extend is what remains of the shield. At 50, a change of -30 leaves 20 and returns below;
    // another -30 gives -10 and breaks it.
    record->Extend += static_cast<float>(value);
    if (record->Extend > 0) return;
    // Copied first, because record points into buffPool and must not be used once RemoveBuff has
    // changed that list.
    const int id = record->ID;
    fighter.RemoveBuff(id);
    const BuffData::BuffDataInfo* row = BuffData::GetInstance().GetBuffInfo(id);
    // With no row the buff is already gone, but neither stun nor follow-up buffs come after it.
    if (!row) return;
    fighter.SetStun(static_cast<float>(row->parameter4));
    // The follow-up ids are a comma-separated text. Parts that are not numbers are skipped, so
    // "12,x,15" adds 12 and 15.
    for (const std::string& part : platform::SplitText(row->sparameter2, ','))
        if (int32_t follow = 0; platform::ParseInt32(part, follow)) fighter.AddBuff(follow, 1);
}
