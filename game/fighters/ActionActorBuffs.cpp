// Buffs, shields, auras and passive records of a fighter.
#include <algorithm>

#include "game/arena/ArenaMain.h"
#include "game/arena/ArenaReferee.h"
#include "game/data/assets/FileManager.h"
#include "game/data/tables/BasicAdditionData.h"
#include "game/data/tables/NPCData.h"
#include "game/fighters/ActionActor.h"
#include "game/fighters/AuraVolume.h"
#include "game/services/PooledCopies.h"
#include "game/realtime/ArenaNPCNetwork.h"
#include "game/realtime/ArenaNetwork.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/SceneManager.h"
#include "platform/multiplayer/MultiplayerClient.h"
#include "platform/multiplayer/SyncedView.h"

namespace {

// Plain integers, because records and table rows keep their type as int.
constexpr int kShield = static_cast<int>(BuffType::SHIELD);
constexpr int kAura = static_cast<int>(BuffType::AURA);

// For these types a record's Extend is a tick clock. For a shield the same field holds what is
// left of it.
bool IsTick(int type) {
    switch (static_cast<BuffType>(type)) {
        case BuffType::HP_RECOVER_TICK:
        case BuffType::HP_DAMAGE_TICK:
        case BuffType::SP_RECOVER_TICK:
        case BuffType::SP_DAMAGE_TICK:
            return true;
        default:
            return false;
    }
}

// Who sees an aura: 0 everyone, 1 the owner's side, 2 the other side, anything else nobody.
bool AuraShown(int viewers, int ownerTeam) {
    int32_t localTeam = 0;
    platform::net::MultiplayerClient::Get().LocalPlayer().TryGetProperty("Team", localTeam);
    switch (viewers) {
        case 0:
            return true;
        case 1:
            return ownerTeam == localTeam;
        case 2:
            return ownerTeam != localTeam;
        default:
            return false;
    }
}

// The aura ends with its record; a copy without the volume just goes back.
void EndRecord(BuffRecord& record) {
    // The handle is resolved first, so an aura whose object is already gone is skipped.
    if (record.Type == kAura)
        if (platform::SceneObject* prefab = record.Prefab.Get()) {
            if (auto* aura = prefab->GetComponent<AuraVolume>())
                aura->Recycle();
            else
                GiveBackCopy(*prefab);
        }
    // Runs for every type of buff. This copy was cloned straight from its template rather than
    // taken from a pool.
    if (platform::SceneObject* fx = record.FX.Get()) GiveBackCopy(*fx);
}

}  // namespace

void ActionActor::DeclareBuffOperations(platform::OperationTable&) {}

// A held id is refreshed in place and keeps its effect object; buffLevel counts only when the
// record is new. An unknown id adds nothing, but the icons are still redrawn.
void ActionActor::AddBuff(int buffID, int buffLevel) {
    if (const BuffData::BuffDataInfo* row = BuffData::GetInstance().GetBuffInfo(buffID)) {
        auto held = std::find_if(buffPool.begin(), buffPool.end(),
                                 [&](const BuffRecord& b) { return b.ID == buffID; });
        if (held != buffPool.end()) {
            held->Time = static_cast<float>(row->duration);
            // Refills the shield but leaves Extend2, the strength worked out at the first
            // application. For tick buffs Extend is not touched either, so a refresh doesn't delay
            // the next tick.
            if (held->Type == kShield) held->Extend = static_cast<float>(row->parameter2);
            // With a limit of 2, three applications give stacks of 1, 2 and 2.
            if (held->Stack < row->maxStackCount) ++held->Stack;
        } else {
            AddNewBuff(*row, buffLevel);
        }
    }
    RefreshBuffUI();
}

// Expects that the id is not held yet: it appends without looking, and AddBuff is what keeps ids
// unique in the pool.
void ActionActor::AddNewBuff(const BuffData::BuffDataInfo& row, int buffLevel) {
    BuffRecord record;
    record.ID = row.id;
    record.Time = static_cast<float>(row.duration);
    record.Type = row.type;
    record.Stack = 1;
    if (IsTick(row.type)) {
        // The clock starts at a full interval, so the first tick comes parameter1 seconds in and
        // not at once.
        record.Extend = static_cast<float>(row.parameter1);
    } else if (row.type == kShield) {
        // One shield at a time: another id goes first.
        if (const BuffRecord* other = GetShield()) RemoveBuff(other->ID);
        record.Extend = static_cast<float>(row.parameter2);
        // The strength is fixed here from the level: a base of 50 with an addition of one half
        // gives 50 + 25 = 75.
        record.Extend2 = static_cast<float>(row.parameter5) +
                         BasicAdditionData::GetInstance().CalculateSkillAddition(
                             row.powerType, static_cast<float>(row.parameter5), buffLevel);
        // The maximum goes out only when the referee knows a network component under this object's
        // name.
        if (ArenaReferee* referee = ArenaReferee::Instance())
            if (ArenaNetwork* net = referee->Find(Object().Name()))
                net->SetStatus("MaxShield", row.parameter2);
    } else if (row.type == kAura) {
        // A missing template or copy leaves Prefab empty; the record is still added and runs its
        // time.
        if (FileManager::TemplatePtr volume = FileManager::LoadDamageVolume(row.sparameter1))
            if (platform::SceneObject* copy = TakeCopy(*volume)) {
                // Stored before the volume is looked for, so that EndRecord can return a copy that
                // has none.
                record.Prefab = copy->GetHandle();
                if (auto* aura = copy->GetComponent<AuraVolume>()) {
                    // Copies are reused, so the owner, team and buff of an earlier use have to be
                    // overwritten on each one.
                    aura->isEnable = true;
                    aura->sourcePlayerName = Object().Name();
                    aura->sourceTeam = myTeam;
                    aura->sourceTransform = Object().GetHandle();
                    aura->attachPlayer = true;
                    aura->buffID = row.id;
                    aura->Show(AuraShown(row.parameter3, myTeam));
                }
            }
    }
    // The effect is a child of the fighter and moves with it. Unit scale and zero offset put it at
    // the fighter's own origin.
    if (FileManager::TemplatePtr fxTemplate = FileManager::LoadFX(row.buffFX))
        if (platform::SceneObject* fx = Object().Manager().CloneObject(*fxTemplate, &Object())) {
            fx->GetTransform().SetLocalScale(platform::Vector3::One());
            fx->GetTransform().SetLocalPosition(platform::Vector3::Zero());
            record.FX = fx->GetHandle();
        }
    // The append may move the whole list in memory, so pointers and references to records don't
    // outlive it.
    buffPool.push_back(std::move(record));
}

// Drops the whole record whatever its stack count. An id that isn't held changes nothing but still
// redraws the icons.
void ActionActor::RemoveBuff(int buffID) {
    auto held =
        std::find_if(buffPool.begin(), buffPool.end(), [&](const BuffRecord& b) { return b.ID == buffID; });
    if (held != buffPool.end()) {
        // Out of the list first: ending an aura takes its buff back, possibly from this fighter.
        BuffRecord record = std::move(*held);
        buffPool.erase(held);
        EndRecord(record);
    }
    RefreshBuffUI();
}

void ActionActor::RemoveBuffs() {
    std::vector<BuffRecord> records;
    // The records are moved to a local list first, since ending an aura can call RemoveBuff on
    // this fighter and would upset a walk over buffPool.
    records.swap(buffPool);
    for (BuffRecord& record : records)
        EndRecord(record);
    // Anything an aura's ending handed back in the meantime goes too.
    buffPool.clear();
    RefreshBuffUI();
}

bool ActionActor::HasBuff(int buffID) const {
    return std::any_of(buffPool.begin(), buffPool.end(), [&](const BuffRecord& b) { return b.ID == buffID; });
}

bool ActionActor::HasBuffType(BuffType buffType) const {
    return std::any_of(buffPool.begin(), buffPool.end(),
                       [&](const BuffRecord& b) { return b.Type == static_cast<int>(buffType); });
}

// Each record counts once per stack: two stacks of 3 and one of -1 sum to 5. A record whose row
// has left the table adds nothing.
int ActionActor::SumBuffParameter(BuffType buffType, int BuffData::BuffDataInfo::*parameter) const {
    int sum = 0;
    for (const BuffRecord& b : buffPool) {
        if (b.Type != static_cast<int>(buffType)) continue;
        if (const BuffData::BuffDataInfo* row = BuffData::GetInstance().GetBuffInfo(b.ID))
            sum += row->*parameter * b.Stack;
    }
    return sum;
}

// A computer fighter's shield lives in its network status, not in buffPool, so shield buffs it
// holds don't count here.
bool ActionActor::HasShield() const {
    if (isNPC) {
        auto* net = Object().GetComponent<ArenaNetwork>();
        return net && net->Status("Shield") > 0;
    }
    return HasBuffType(BuffType::SHIELD);
}

// The pointer leads into buffPool and is good only until a record is added or removed. Computer
// fighters get null.
BuffRecord* ActionActor::GetShield() {
    if (isNPC) return nullptr;
    auto it =
        std::find_if(buffPool.begin(), buffPool.end(), [](const BuffRecord& b) { return b.Type == kShield; });
    return it == buffPool.end() ? nullptr : &*it;
}

// For a computer fighter this is the description made at set-up, which stays even when its shield
// status has fallen to 0. Use HasShield to learn whether one is up.
std::optional<BuffData::BuffDataInfo> ActionActor::GetShieldDataInfo() const {
    if (isNPC) return NPC_ShieldDataInfo;
    auto it =
        std::find_if(buffPool.begin(), buffPool.end(), [](const BuffRecord& b) { return b.Type == kShield; });
    if (it == buffPool.end()) return std::nullopt;
    const BuffData::BuffDataInfo* row = BuffData::GetInstance().GetBuffInfo(it->ID);
    if (!row) return std::nullopt;
    // A copy: the table's row stays as it is, so the next shield starts from its own strength.
    BuffData::BuffDataInfo shield = *row;
    // The level-based strength replaces the table's value, with the fraction cut off: 112.5 would
    // become 112.
    shield.parameter5 = static_cast<int>(it->Extend2);
    return shield;
}

// Finds the icon row by object name and redraws it. Fighters that are neither the local player nor
// a named ally have no row and are passed over.
void ActionActor::RefreshBuffUI() {
    ArenaMain* arena = ArenaMain::Instance();
    if (!arena) return;
    const std::string& name = Object().Name();
    int actor = platform::net::MultiplayerClient::Get().LocalPlayer().ActorNumber();
    int slot = -1;
    // The local fighter is recognised by its actor number: actor 3 owns the object "User3".
    if (name == "User" + std::to_string(actor))
        slot = 0;
    else if (name == arena->gameObjectName_ally1)
        slot = 1;
    else if (name == arena->gameObjectName_ally2)
        slot = 2;
    if (slot >= 0) arena->RefreshBuffUI(slot, *this);
}

void ActionActor::BuildNPCShield() {
    // Cleared first, so that a rebuild for a row without a shield leaves none behind.
    NPC_ShieldDataInfo.reset();
    const NPCData::NPCDataInfo* npc = NPCData::GetInstance().GetNPCDataInfo(NPCID);
    if (!npc || npc->maxShield <= 0) return;
    BuffData::BuffDataInfo shield;
    // Fills the same parameters that a shield buff's row uses, so readers of GetShieldDataInfo can
    // treat both kinds of fighter alike.
    shield.id = 0;
    shield.parameter1 = npc->shieldType;
    shield.parameter2 = npc->maxShield;
    shield.parameter3 = npc->shieldPierce;
    shield.parameter4 = npc->shieldBreakStun;
    // Every damaging hit passes the shield's threshold.
    shield.parameter5 = std::numeric_limits<int32_t>::max();
    // Joins the numbers with commas and none in front: 3 and 12 become "3,12", and an empty list
    // leaves an empty text.
    for (size_t i = 0; i < npc->shieldTypeParam.size(); ++i)
        shield.sparameter1 += (i ? "," : "") + std::to_string(npc->shieldTypeParam[i]);
    NPC_ShieldDataInfo = std::move(shield);
    if (FileManager::TemplatePtr fxTemplate = FileManager::LoadFX(npc->shieldFX))
        if (platform::SceneObject* fx = TakeCopy(*fxTemplate)) {
            // Placed once from the fighter's local position; this code doesn't make it a child of
            // the fighter.
            fx->GetTransform().SetLocalPosition(GetTransform().LocalPosition());
            fx->GetTransform().SetLocalRotation(platform::Quaternion::Identity());
            fx->GetTransform().SetLocalScale(platform::Vector3::One());
            NPC_ShieldFX = fx->GetHandle();
        }
}

// Can be called again without doubling records, since ids already held are skipped. Ids without a
// table row are skipped too.
void ActionActor::AddPassiveRecords() {
    auto add = [&](int id) {
        bool held = std::any_of(passivePool.begin(), passivePool.end(),
                                [&](const PassiveRecord& p) { return p.passiveDataInfo.id == id; });
        if (held) return;
        if (const PassiveData::PassiveDataInfo* row = PassiveData::GetInstance().GetPassiveInfo(id))
            passivePool.push_back(PassiveRecord{*row});
    };
    if (isNPC) {
        if (auto* net = Object().GetComponent<ArenaNPCNetwork>())
            for (int id : net->PSkill)
                add(id);
        return;
    }
    auto* view = Object().GetComponent<platform::net::SyncedView>();
    std::shared_ptr<const platform::net::NetPlayer> owner = view ? view->Owner() : nullptr;
    std::vector<int> passives;
    // Without a view, an owner or the property, the fighter simply gets no passives.
    if (!owner || !owner->TryGetProperty("PSkill", passives)) return;
    for (int id : passives) {
        // The first id below 1 ends the player's list: 5, 9, 0, 7 adds 5 and 9 only. The computer
        // fighter's list above has no such end mark.
        if (id < 1) break;
        add(id);
    }
}
