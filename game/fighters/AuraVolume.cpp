/*
 * Turns entering, staying in and leaving a trigger into AddBuff and RemoveBuff calls on the arena,
 * using fighter names as keys. An accepted entry hands the buff out and lists the name, a
 * coroutine repeats the hand-out to the listed names, and an accepted exit or Recycle takes it
 * back. The list is shared by all three paths, and arena calls may change it while they run. The
 * owner must fill in the public fields before the refresh starts, because the coroutine reads
 * buffID only once.
 */
#include "game/fighters/AuraVolume.h"

#include <algorithm>

#include "game/arena/ArenaMain.h"
#include "game/arena/ArenaReferee.h"
#include "game/data/tables/BuffData.h"
#include "game/fighters/ActionActor.h"
#include "game/services/PooledCopies.h"
#include "game/fighters/TemplateJson.h"
#include "platform/engine/Collider.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TemplateComponents.h"

namespace {

bool MatchRuns() {
    ArenaReferee* referee = ArenaReferee::Instance();
    return referee && referee->GameState == ArenaGameState::GameStart;
}

// The owner sets the aura up when it takes the copy; a template may only say whether it follows.
platform::Status AddAuraVolume(platform::SceneObject& object, const platform::Json& properties,
                               const platform::AssetResolver&) {
    return template_json::Read(properties, "attachPlayer", object.AddComponent<AuraVolume>()->attachPlayer);
}

}  // namespace

void AuraVolume::RegisterTemplateType(platform::TemplateComponents& types) {
    types.Register("AuraVolume", AddAuraVolume);
}

void AuraVolume::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("WhenTriggerEntered", &AuraVolume::WhenTriggerEntered);
    ops.Add("WhenTriggerLeft", &AuraVolume::WhenTriggerLeft);
}

void AuraVolume::Start() {
    hitsPlayers.emplace();
    started_ = true;
    // Start launches the refresh itself, so a pending restart is dropped. Otherwise the next
    // Update would run a second loop and every listed name would be served twice per interval.
    refreshPending_ = false;
    RunTask(RefreshBuff());
}

void AuraVolume::WhenEnabled() {
    // A copy handed out again by the pool is set up by its new owner after this; its refresh waits
    // for that.
    if (started_) refreshPending_ = true;
}

void AuraVolume::Update() {
    if (refreshPending_) {
        refreshPending_ = false;
        if (!hitsPlayers) hitsPlayers.emplace();
        RunTask(RefreshBuff());
    }
    if (!attachPlayer) return;
    if (platform::SceneObject* owner = sourceTransform.Get()) {
        GetTransform().SetPosition(owner->GetTransform().Position());
        GetTransform().SetRotation(owner->GetTransform().Rotation());
    }
}

ArenaMain* AuraVolume::Arena() {
    // The handle is filled on first use and again whenever it no longer points at a live arena.
    // The result can still be null, so callers check it.
    if (!arenaMainControllerScript)
        if (ArenaMain* arena = ArenaMain::Instance())
            arenaMainControllerScript = arena->HandleOf<ArenaMain>();
    return arenaMainControllerScript.Get();
}

platform::Task AuraVolume::RefreshBuff() {
    // Row and buff id are read once, before the loop. An unknown buffID ends the coroutine at
    // once, and a later change of buffID does not reach a loop already running.
    const BuffData::BuffDataInfo* row = BuffData::GetInstance().GetBuffInfo(buffID);
    if (!row) co_return;
    const int handedOut = row->parameter2;
    while (true) {
        // Asked for again each round, so a loop that began without an arena starts handing out
        // once there is one.
        ArenaMain* arena = Arena();
        // By index: a hand-out may change the list.
        for (size_t i = 0; arena && hitsPlayers && i < hitsPlayers->size(); ++i)
            arena->AddBuff(sourcePlayerName, (*hitsPlayers)[i], handedOut);
        co_await platform::DelaySeconds{kRefreshSeconds};
    }
}

ActionActor* AuraVolume::Accepted(platform::Collider* other, int receivers) const {
    ActionActor* fighter = other ? other->Object().GetComponent<ActionActor>() : nullptr;
    if (!fighter) return nullptr;
    // The source is settled by name before the team tests, since it would otherwise pass as its
    // own ally. With receivers 0 allies pass but the source does not, with 1 both pass, with 2
    // only other teams pass, and 3 or more accepts nobody.
    if (fighter->Object().Name() == sourcePlayerName) return receivers == 1 ? fighter : nullptr;
    if (receivers <= 1) return fighter->myTeam == sourceTeam ? fighter : nullptr;
    if (receivers == 2) return fighter->myTeam != sourceTeam ? fighter : nullptr;
    return nullptr;
}

void AuraVolume::WhenTriggerEntered(platform::Collider* other) {
    if (!isEnable || !MatchRuns()) return;
    ArenaMain* arena = Arena();
    if (!other || !other->Object().GetComponent<ActionActor>()) return;
    const BuffData::BuffDataInfo* row = BuffData::GetInstance().GetBuffInfo(buffID);
    if (!row) return;
    ActionActor* fighter = Accepted(other, row->parameter1);
    if (!fighter) return;
    const std::string& name = fighter->Object().Name();
    if (arena) arena->AddBuff(sourcePlayerName, name, row->parameter2);
    if (!hitsPlayers) hitsPlayers.emplace();
    // Listed even when no arena was found, so the refresh can deliver the buff later. Repeated
    // entries are not merged, and each accepted exit erases one of them.
    hitsPlayers->push_back(name);
}

void AuraVolume::WhenTriggerLeft(platform::Collider* other) {
    if (!isEnable || !hitsPlayers || !other) return;
    const std::string& name = other->Object().Name();
    auto listed = std::find(hitsPlayers->begin(), hitsPlayers->end(), name);
    if (listed == hitsPlayers->end() || !MatchRuns()) return;
    const BuffData::BuffDataInfo* row = BuffData::GetInstance().GetBuffInfo(buffID);
    if (!row || !Accepted(other, row->parameter1)) return;
    if (ArenaMain* arena = Arena()) arena->RemoveBuff(sourcePlayerName, name, row->parameter2);
    // The removal may have changed the list.
    listed = std::find(hitsPlayers->begin(), hitsPlayers->end(), name);
    if (listed != hitsPlayers->end()) hitsPlayers->erase(listed);
}

void AuraVolume::Recycle() {
    if (hitsPlayers && !hitsPlayers->empty()) {
        const BuffData::BuffDataInfo* row = BuffData::GetInstance().GetBuffInfo(buffID);
        std::vector<std::string> names;
        // The swap empties the member list before any removal runs, so the loop walks a local list
        // that RemoveBuff cannot disturb, and the copy goes back with no names.
        names.swap(*hitsPlayers);
        if (ArenaMain* arena = Arena(); arena && row)
            for (const std::string& name : names)
                arena->RemoveBuff(sourcePlayerName, name, row->parameter2);
    }
    GiveBackCopy(Object());
}

void AuraVolume::Show(bool isShow) {
    platform::Transform& self = GetTransform();
    for (int i = 0; i < self.ChildCount(); ++i)
        self.GetChild(i)->Object().SetActive(isShow);
}
