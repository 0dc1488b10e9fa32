// The battle controller's part in songs: the fight controls around a song, song hits, the power shown to
// team-mates, charge effects and the stage music after a song.
#include "game/arena/ArenaMain.h"
#include "game/arena/ArenaCalls.h"
#include "game/arena/ArenaReferee.h"
#include "game/arena/SyncPanel.h"
#include "game/arena/UIGameRoom.h"
#include "game/data/assets/FileManager.h"
#include "game/fighters/ActionActor.h"
#include "game/fighters/DetectActorStateSing.h"
#include "game/realtime/ArenaNetwork.h"
#include "game/services/PoolManager.h"
#include "platform/core/Log.h"
#include "platform/engine/SceneManager.h"
#include "platform/multiplayer/MultiplayerClient.h"
#include "platform/multiplayer/SyncedView.h"

namespace {

// The 0 set beforehand stands in when the lookup writes nothing, so a player without a "Team" is
// treated as being on team 0.
int LocalProperty(const char* key) {
    int32_t value = 0;
    platform::net::MultiplayerClient::Get().LocalPlayer().TryGetProperty(key, value);
    return value;
}

void Show(const platform::Handle<platform::SceneObject>& object, bool show) {
    if (platform::SceneObject* o = object.Get()) o->SetActive(show);
}

}  // namespace

// Switches the whole set together. Show skips an empty handle, so controls that were never built
// do no harm.
void ArenaMain::HandleFightUI(bool show) {
    for (const auto* object : {&FighterUI, &LockButton, &QButton, &WButton, &EButton, &RButton, &TButton})
        Show(*object, show);
}

// Judges the hit by the target's state as this client sees it, then sends the outcome. A target
// that is down or appearing is spared, one in the counter state turns the hit into a counter, and
// any other is hit. An object without an ActionActor has no state to test and is sent as hit.
void ArenaMain::BeSingHitted(const std::string& sourceName, const std::string& targetName,
                             platform::Vector3 sourcePosition, int skillID, int power) {
    platform::SceneObject* target = Object().Manager().Find(targetName);
    if (!target) return;
    if (auto* fighter = target->GetComponent<ActionActor>()) {
        int32_t state = fighter->CurrentActionState();
        if (state == ActionActor::Down || state == ActionActor::Appear) return;
        if (state == ActionActor::Counter) {
            // The power is left out: a countered hit reports only who, where and which skill.
            ArenaCalls::Send<"Arena_BeCountered">(*this, sourceName, targetName, sourcePosition, int32_t{skillID});
            return;
        }
    }
    ArenaCalls::Send<"Arena_BeHitted">(*this, sourceName, targetName, sourcePosition, int32_t{skillID},
                                       int32_t{power});
}

// Sends the team along without filtering; each receiver decides in Arena_SyncSingPower whether the
// value concerns it.
void ArenaMain::SyncSingPower(int team, int power) {
    ArenaCalls::Send<"Arena_SyncSingPower">(*this, int32_t{team}, int32_t{power});
}

// Both names are resolved before the pool is asked, so a bad name never takes out a copy that
// nobody would use.
void ArenaMain::Arena_SingFX(std::string targetName, std::string chargePrefabName,
                             const platform::net::MessageInfo&) {
    // Names from another client: an effect that is not in the pack or a fighter that is not registered
    // shows nothing.
    FileManager::TemplatePtr charge = FileManager::LoadFX(chargePrefabName);
    if (!charge) {
        platform::Log::Warning("Arena_SingFX: no effect \"" + chargePrefabName + "\"");
        return;
    }
    ArenaReferee* referee = ArenaReferee::Instance();
    ArenaNetwork* singer = referee ? referee->Find(targetName) : nullptr;
    ActionActor* fighter = singer ? singer->actionActorScript.Get() : nullptr;
    if (!fighter) {
        platform::Log::Warning("Arena_SingFX: no registered fighter \"" + targetName + "\"");
        return;
    }
    PoolManager* pool = PoolManager::GetInstance();
    PoolingObject* copy = pool ? pool->GetObject(charge.get()) : nullptr;
    if (!copy) return;
    copy->GetTransform().SetLocalPosition(fighter->GetTransform().LocalPosition());
    auto* watch = copy->Object().GetComponent<DetectActorStateSing>();
    // A pooled copy may have served before and still carry its watcher; adding one regardless
    // would pile up a second.
    if (!watch) watch = copy->Object().AddComponent<DetectActorStateSing>();
    // Set on each use, because a reused watcher may still refer to the previous singer.
    watch->AA = fighter->HandleOf<ActionActor>();
}

// Both conditions must hold. For a message with team 1, a team 1 player of Class 2 sees the power,
// while one of Class 4 or of team 0 does not.
void ArenaMain::Arena_SyncSingPower(int32_t team, int32_t power, const platform::net::MessageInfo&) {
    if (LocalProperty("Team") == team && LocalProperty("Class") != 4) SyncPanel::Show(power);
}

// Each client on the team stops only its own fighter. The name is built from the local actor
// number, so actor 3 looks up "User3", and this must match the name the referee registered. An
// unregistered fighter is skipped.
void ArenaMain::Arena_StopSong(int32_t team, const platform::net::MessageInfo&) {
    if (team != LocalProperty("Team")) return;
    ArenaReferee* referee = ArenaReferee::Instance();
    const std::string me =
        "User" + std::to_string(platform::net::MultiplayerClient::Get().LocalPlayer().ActorNumber());
    ArenaNetwork* own = referee ? referee->Find(me) : nullptr;
    if (ActionActor* fighter = own ? own->actionActorScript.Get() : nullptr) fighter->StopSong();
}
