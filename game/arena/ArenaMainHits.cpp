// The battle controller's part in hits, buffs, shields, tips, room chat and capture points: the senders
// other components call, and the handlers every client runs for the calls, which turn each hit into the
// referee's rules and the target's reactions.
#include "game/arena/ArenaCalls.h"
#include "game/arena/ArenaMain.h"
#include "game/arena/ArenaReferee.h"
#include "game/arena/BuffPoint.h"
#include "game/arena/ComboManager.h"
#include "game/arena/Radio.h"
#include "game/arena/UIGameRoom.h"
#include "game/data/assets/FileManager.h"
#include "game/data/tables/NPCData.h"
#include "game/data/tables/SkillComponentData.h"
#include "game/fighters/ActionActor.h"
#include "game/realtime/ArenaNetwork.h"
#include "game/services/Caption.h"
#include "game/services/PoolingObject.h"
#include "game/services/PooledCopies.h"
#include "game/services/SystemSFX.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/services/ui/UIUtility.h"
#include "platform/core/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/multiplayer/MultiplayerClient.h"
#include "platform/multiplayer/SyncedView.h"
#include "platform/ui/TextLabel.h"

namespace {

using platform::Vector3;
using platform::net::MessageInfo;

// Turns arena calls into effects on fighters: hits, counters, buffs, shield breaks, tips, chat and
// capture points. A hit finds both fighters, plays its effect, lets the referee work out the
// change and then uses that number to choose the reactions, so the referee's call has to come
// before them. Some handlers find fighters by scene name and others through the referee's roster;
// a fighter that is not found is passed over quietly. Shared helpers take effects from the pool
// and retire objects by hiding them.
constexpr float kHitShake = 0.5f;
constexpr float kKnockPower = 0.45f;
constexpr float kWoundSeconds = 0.5f;
constexpr int kShieldRestoreAmount = 99999999;
constexpr const char* kCounterEffect = "_skill_counter_suc";

// Searches the scene and not the roster, so it works without a referee; an object without the
// actor component gives null.
ActionActor* FighterNamed(const std::string& name) {
    platform::SceneObject* object = platform::Scenes().Find(name);
    return object ? object->GetComponent<ActionActor>() : nullptr;
}

// Depends on the referee: without one, or for a name it does not know, the result is null and
// callers do nothing.
ActionActor* RosterFighter(const std::string& name) {
    ArenaReferee* referee = ArenaReferee::Instance();
    ArenaNetwork* network = referee ? referee->Find(name) : nullptr;
    return network ? network->actionActorScript.Get() : nullptr;
}

// A copy of the pack's effect, or none when the name loads nothing.
platform::SceneObject* PooledEffect(const std::string& name) {
    // Skills and table rows may name no effect, so the empty name stops here and the loader is not
    // asked.
    if (name.empty()) return nullptr;
    FileManager::TemplatePtr effect = FileManager::LoadFX(name);
    return effect ? TakeCopy(*effect) : nullptr;
}

// The counter and capture success: a new copy each time, at a point, scale 1.
void Success(Vector3 at) {
    if (SystemSFX* channel = SystemSFX::GetInstance())
        if (platform::AudioClipPtr clip = FileManager::LoadSFX("counter")) channel->Play(clip);
    if (FileManager::TemplatePtr effect = FileManager::LoadFX(kCounterEffect)) {
        platform::SceneObject* copy = platform::Scenes().CloneObject(*effect);
        copy->GetTransform().SetPosition(at);
        copy->GetTransform().SetLocalScale(Vector3::One());
    }
}

void Retire(platform::SceneObject& object) {
    // The object is hidden, not destroyed; one with the pooling marker is also flagged dead first.
    if (auto* marker = object.GetComponent<PoolingObject>()) marker->IsDead = true;
    object.SetActive(false);
}

// Gives the message box's parent, so that tips sit beside the box and not inside it; without a box
// the result is null.
platform::Transform* TipParent(ArenaMain& arena) {
    MsgBoxPanel* box = arena.msgBoxPanel.Get();
    return box ? box->GetTransform().Parent() : nullptr;
}

}  // namespace

void ArenaMain::DeclareHitOperations(platform::OperationTable& ops) {
    using ArenaCalls::Bind;
    // The names tie a send to its handler: Chat sends "Arena_Chat", which is bound below to the
    // method of that name.
    Bind<"Arena_BeHitted">(ops, &ArenaMain::Arena_BeHitted);
    Bind<"Arena_BeCountered">(ops, &ArenaMain::Arena_BeCountered);
    Bind<"Arena_AddBuff">(ops, &ArenaMain::Arena_AddBuff);
    Bind<"Arena_RemoveBuff">(ops, &ArenaMain::Arena_RemoveBuff);
    Bind<"Arena_ShieldBreak">(ops, &ArenaMain::Arena_ShieldBreak);
    Bind<"Arena_ShowTip">(ops, &ArenaMain::Arena_ShowTip);
    Bind<"Arena_EventBuff">(ops, &ArenaMain::Arena_EventBuff);
    Bind<"Arena_OutOfGame">(ops, &ArenaMain::Arena_OutOfGame);
    Bind<"Arena_Chat">(ops, &ArenaMain::Arena_Chat);
    Bind<"Arena_ConquestBuffPoint">(ops, &ArenaMain::Arena_ConquestBuffPoint);
    Bind<"Arena_RespawnBuffPoint">(ops, &ArenaMain::Arena_RespawnBuffPoint);
}

// ---- Senders

void ArenaMain::Chat(const std::string& chatText) {
    // Only sends the text; Arena_Chat adds the sender's nickname and puts the line in the room's
    // chat.
    ArenaCalls::Send<"Arena_Chat">(*this, chatText);
}

void ArenaMain::ConquestBuffPoint(const std::string& buffPointName, const std::string& targetName) {
    // The buff is not given here: Arena_ConquestBuffPoint gives it and removes the point on each
    // client that runs the call.
    ArenaCalls::Send<"Arena_ConquestBuffPoint">(*this, buffPointName, targetName);
}

// ---- Handlers

void ArenaMain::Arena_BeHitted(std::string sourceName, std::string targetName, Vector3 sourcePosition,
                               int32_t skillID, int32_t singPower, const MessageInfo&) {
    ActionActor* target = FighterNamed(targetName);
    if (!target) return;
    ActionActor* attacker = FighterNamed(sourceName);
    if (!attacker) return;
    const SkillComponentData::SkillComponentDataInfo* skill =
        SkillComponentData::GetInstance().GetSkillComponentInfo(skillID);
    // The reporter judged the hit against a standing target; the owner's Down may reach this client
    // first. The hit is then only logged, so every client keeps the same tally.
    if (target->CurrentActionState() == ActionActor::Down) {
        ArenaReferee* referee = ArenaReferee::Instance();
        if (referee && skill) {
            if (skill->isSong)
                referee->Arena_BeSingHittedLate(sourceName, targetName, skillID, singPower);
            else
                referee->Arena_BeHittedLate(sourceName, targetName, skillID);
        }
        return;
    }
    // One shake at most: a controllable attacker comes before a controllable target, and a hit
    // between two others shakes nothing.
    if (attacker->isControllable)
        attacker->CB_CameraShake(kHitShake);
    else if (target->isControllable)
        target->CB_CameraShake(kHitShake);
    // With an unknown skill ID the camera has still shaken, but effects, referee and reactions all
    // need the row.
    if (!skill) return;

    // The handles outlive a step that destroys either fighter.
    platform::Handle<ActionActor> targetHandle = target->HandleOf<ActionActor>();
    platform::Handle<ActionActor> attackerHandle = attacker->HandleOf<ActionActor>();
    ArenaReferee* referee = ArenaReferee::Instance();
    // A counter stance the reporter saw came as "Arena_BeCountered"; this client's own view of the
    // stance, streamed, may differ from the reporter's and is not asked.
    int delta = 0;
    // A song's effect appears at the target's own position and its singPower goes to the referee;
    // for other skills the effect lies between the fighters and singPower is not used.
    if (skill->isSong) {
        if (platform::SceneObject* effect = PooledEffect(skill->TargetApplyPrefabName))
            effect->GetTransform().SetPosition(target->GetTransform().Position());
        if (referee) delta = referee->Arena_BeSingHitted(sourceName, targetName, skillID, singPower);
    } else {
        platform::SceneObject* effect = PooledEffect(skill->TargetApplyPrefabName);
        // The attacker's slash is taken only when the skill names no effect; a name that fails to
        // load leaves the hit without one.
        if (!effect && skill->TargetApplyPrefabName.empty() && attacker->SlashFX)
            effect = TakeCopy(*attacker->SlashFX);
        // Three quarters of the way from attacker to target: with the attacker at x = 0 and the
        // target at x = 4, the effect appears at x = 3.
        if (effect)
            effect->GetTransform().SetPosition(target->GetTargetTransform()->Position() * 0.75f +
                                               attacker->GetTargetTransform()->Position() * 0.25f);
        if (referee) delta = referee->Arena_BeHitted(sourceName, targetName, skillID);
    }
    target = targetHandle.Get();
    attacker = attackerHandle.Get();
    // A delta of zero, which is also what a missing referee leaves, brings no reaction and no
    // combo hit.
    if (delta < 0 && target) {
        // SUPER_ARMOR holds off knock, stun and wound alike unless SUPER_ARMOR_CANCEL is present
        // too. The combo below still counts an armoured hit.
        bool armoured = target->HasBuffType(BuffType::SUPER_ARMOR) &&
                        !target->HasBuffType(BuffType::SUPER_ARMOR_CANCEL);
        if (!armoured) {
            // Knock is separate from the other two, so one skill can knock and stun. A wound comes
            // only when the skill does not stun, and KNOCK_RESIST stops nothing but the knock.
            if (skill->isKnock && !target->HasBuffType(BuffType::KNOCK_RESIST))
                target->CB_K(sourcePosition, kKnockPower);
            if (skill->isStun)
                target->SetStun(skill->StunPower);
            else
                target->SetWound(kWoundSeconds);
        }
        // Damage arrives as a negative delta and the combo takes it as a positive number: -120
        // counts as 120.
        if (attacker && attacker->isControllable)
            if (ComboManager* combo = ComboManager::GetInstance()) combo->Hit(-delta);
    }

    target = targetHandle.Get();
    // A target that was Down at the start has already returned above, so Down here means it fell
    // during this call. Only NPCs that are not bosses are turned to face the source.
    if (target && target->isNPC && !target->IsBoss && target->CurrentActionState() == ActionActor::Down) {
        Vector3 toSource = sourcePosition - target->GetTransform().Position();
        // Without the height the body turns only about the vertical axis. A source directly above
        // the target then leaves a zero vector, which has no direction, so the rotation stays as
        // it was.
        toSource.y = 0;
        if (toSource.Magnitude() > 0)
            target->GetTransform().SetRotation(platform::Quaternion::LookRotation(toSource.Normalized()));
    }
}

void ArenaMain::Arena_BeCountered(std::string sourceName, std::string targetName, Vector3,
                                  int32_t skillID, const MessageInfo&) {
    ActionActor* target = FighterNamed(targetName);
    if (!target || target->CurrentActionState() == ActionActor::Down) return;
    ActionActor* attacker = FighterNamed(sourceName);
    if (!attacker) return;
    if (attacker->isControllable)
        attacker->CB_CameraShake(kHitShake);
    else if (target->isControllable)
        target->CB_CameraShake(kHitShake);
    // The row's contents are not used; an unknown skill ID simply ends the call after the shake.
    if (!SkillComponentData::GetInstance().GetSkillComponentInfo(skillID)) return;
    // No damage; only the stance's first hit is answered.
    if (target->ReadyForCounter) {
        // Clearing the flag is what makes a second countered call find false and show nothing.
        target->ReadyForCounter = false;
        Success(target->GetTargetTransform()->Position());
    }
}

void ArenaMain::Arena_AddBuff(int32_t buffID, const MessageInfo& info) {
    if (!info.sender) return;
    // The roster name is "User" plus the actor number, so the sender decides whose buff changes: a
    // call from actor 3 reaches "User3".
    if (ActionActor* fighter = RosterFighter("User" + std::to_string(info.sender->ActorNumber())))
        fighter->AddBuff(buffID, 1);
}

void ArenaMain::Arena_RemoveBuff(int32_t buffID, const MessageInfo& info) {
    if (!info.sender) return;
    // Addressed as in Arena_AddBuff, so through this call a client can remove buffs only from its
    // own fighter.
    if (ActionActor* fighter = RosterFighter("User" + std::to_string(info.sender->ActorNumber())))
        fighter->RemoveBuff(buffID);
}

void ArenaMain::Arena_ShieldBreak(std::string targetName, const MessageInfo&) {
    ActionActor* npc = RosterFighter(targetName);
    if (!npc) return;
    const NPCData::NPCDataInfo* row = NPCData::GetInstance().GetNPCDataInfo(npc->NPCID);
    // Without a table row the buffs and the effect are left out, but the shield still goes and the
    // restore still starts, with a wait of 0 seconds.
    if (row)
        for (int id : row->shieldBreakBuff)
            npc->AddBuff(id, 1);
    if (platform::SceneObject* shield = npc->NPC_ShieldFX.Get()) Retire(*shield);
    // Retire only hides the object, so the old handle could still reach it; clearing it parts the
    // fighter from the retired shield.
    npc->NPC_ShieldFX = {};
    if (row)
        if (platform::SceneObject* effect = PooledEffect(row->shieldBreakFX))
            effect->GetTransform().SetLocalPosition(GetTransform().LocalPosition());
    RunTask(ShieldRestore(targetName, static_cast<float>(row ? row->shieldBreakRestore : 0)));
    // The captions are the same either way. For an NPC of any team but 0 the break is a positive
    // tip with a radio event; for team 0 it is a negative tip without one.
    if (npc->myTeam != 0) {
        UIUtility::Tip(Caption::Get("TipC_8"), Caption::Get("TipS_8"), TipParent(*this));
        Radio::SendEvent(Radio::EventType::ENEMY_BREAK, npc);
    } else {
        UIUtility::TipNegative(Caption::Get("TipC_8"), Caption::Get("TipS_8"), TipParent(*this));
    }
}

// Takes the name by value and keeps no fighter pointer, because the wait can outlast the caller's
// string and the fighter. The referee is looked up after the wait for the same reason.
platform::Task ArenaMain::ShieldRestore(std::string targetName, float restoreTime) {
    co_await platform::DelaySeconds{restoreTime};
    ArenaReferee* referee = ArenaReferee::Instance();
    if (referee) referee->Arena_ChangeShield(targetName, kShieldRestoreAmount);
}

void ArenaMain::Arena_ShowTip(bool isPositive, std::string TipC, std::string TipS, const MessageInfo&) {
    // Both strings are caption keys, looked up on the receiving client, so the sender does not
    // choose the wording.
    if (isPositive)
        UIUtility::Tip(Caption::Get(TipC), Caption::Get(TipS), TipParent(*this));
    else
        UIUtility::TipNegative(Caption::Get(TipC), Caption::Get(TipS), TipParent(*this));
}

void ArenaMain::Arena_EventBuff(uint8_t target, int32_t buffID, int32_t npcID, const MessageInfo&) {
    ArenaReferee* referee = ArenaReferee::Instance();
    // The valid targets are 0 for "User" fighters, 1 for NPCs of team 0 and 2 for NPCs of other
    // teams.
    if (!referee || target > 2) return;
    // The fighters are chosen first: a buff's side effects may change the roster. The list is taken out
    // of the member while in use, so a buff that leads to another event buff gets a list of its own.
    std::vector<platform::Handle<ActionActor>> chosen = std::move(eventBuffTargets_);
    // The list still holds the last event's handles; clearing drops them but keeps the storage,
    // which goes back to the member at the end.
    chosen.clear();
    for (const auto& [name, network] : referee->actorNetwork) {
        ActionActor* fighter = network ? network->actionActorScript.Get() : nullptr;
        if (!fighter) continue;
        // npcID narrows NPC targets only, and 0 lets each one through: target 2 with npcID 7 picks
        // the NPCs outside team 0 whose NPCID is 7.
        if (target == 0 ? name.starts_with("User")
                        : name.starts_with("NPC") && (fighter->myTeam == 0) == (target == 1) &&
                              (npcID == 0 || fighter->NPCID == npcID))
            chosen.push_back(network->actionActorScript);
    }
    // Each handle is resolved just before use, since an earlier buff in this loop may have removed
    // a later fighter.
    for (const platform::Handle<ActionActor>& handle : chosen)
        if (ActionActor* fighter = handle.Get()) fighter->AddBuff(buffID, 1);
    eventBuffTargets_ = std::move(chosen);
}

void ArenaMain::Arena_OutOfGame(std::string targetName, const MessageInfo&) {
    static constexpr platform::Color kGrey{0.5f, 0.5f, 0.5f, 1};
    platform::TextLabel* label = nullptr;
    if (targetName == ArenaReferee::LocalFighterName())
        label = nameText.Get();
    else if (targetName == gameObjectName_ally1)
        label = nameText_ally1.Get();
    else if (targetName == gameObjectName_ally2)
        label = nameText_ally2.Get();
    // Only the three names on this client's HUD can turn grey; the referee below is told of any
    // fighter in its roster, labelled or not.
    if (label) label->SetColor(kGrey);
    ArenaReferee* referee = ArenaReferee::Instance();
    if (ArenaNetwork* network = referee ? referee->Find(targetName) : nullptr)
        referee->Arena_OutOfGame(targetName, network);
}

void ArenaMain::Arena_Chat(std::string chatText, const MessageInfo& info) {
    if (!info.sender) return;
    // The name comes from the message's sender and not from the text: "hi" sent by P1 is added as
    // "P1:hi".
    if (UIGameRoom* room = UIGameRoom::GetInstance()) room->AddChat(info.sender->NickName() + ":" + chatText);
}

void ArenaMain::Arena_ConquestBuffPoint(std::string buffPointName, std::string targetName, const MessageInfo&) {
    platform::SceneObject* point = platform::Scenes().Find(buffPointName);
    if (!point) return;
    auto* capture = point->GetComponent<BuffPoint>();
    ActionActor* fighter = FighterNamed(targetName);
    if (capture && fighter) {
        fighter->AddBuff(capture->buffID, 1);
        Success(fighter->GetTransform().Position());
    }
    // Done even when the buff could not be given, so the point does not stay behind on this
    // client.
    Retire(*point);
}

void ArenaMain::Arena_RespawnBuffPoint(int32_t buffPointID, int32_t buffID, const MessageInfo&) {
    // Anchors carry a number, such as "BuffPoint2", while the point to capture is plain
    // "BuffPoint", which keeps the two lookups apart.
    platform::SceneObject* anchor = platform::Scenes().Find("BuffPoint" + std::to_string(buffPointID));
    if (!anchor) return;
    // An active point is retired first, so a respawn replaces it and does not add a second one.
    if (platform::SceneObject* live = platform::Scenes().Find("BuffPoint"); live && live->ActiveSelf())
        Retire(*live);
    FileManager::TemplatePtr point = FileManager::LoadSceneObject("BuffPoint");
    platform::SceneObject* copy = point ? TakeCopy(*point) : nullptr;
    if (!copy) return;
    // The next respawn looks for the live point by this exact name.
    copy->SetName("BuffPoint");
    // A pooled copy may have served before, so its buff is set anew on each respawn.
    if (auto* capture = copy->GetComponent<BuffPoint>()) capture->buffID = buffID;
    copy->GetTransform().SetLocalPosition(anchor->GetTransform().LocalPosition());
}
