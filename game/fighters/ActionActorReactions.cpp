// Wounds, stuns, knock-backs, deaths, counters, clip events and social animations.
#include <algorithm>

#include "game/arena/ArenaMain.h"
#include "game/data/player/ClientData.h"
#include "game/fighters/ActionActor.h"
#include "game/fighters/ui/Clicker.h"
#include "game/services/fx/FXLayer.h"
#include "platform/engine/Camera.h"
#include "platform/engine/CameraRig.h"
#include "platform/engine/Engine.h"
#include "platform/engine/NamedOperations.h"
#include "platform/multiplayer/MultiplayerClient.h"
#include "platform/multiplayer/SyncedView.h"

namespace {

// SetStun passes this fixed amount whatever the stun's length, whereas SetWound shakes by its own
// duration.
constexpr float kStunShake = 0.25f;
constexpr float kKnockBlurSeconds = 0.75f;

// The open range at the end takes in the emotes, since DoSocial stores Social + n as the state. A
// new state numbered above Social would become woundable as well.
bool Woundable(int32_t state) {
    return state == ActionActor::Idle || state == ActionActor::PostAttack || state == ActionActor::Moving ||
           state >= ActionActor::Social;
}

// Stun itself is not listed, so a stunned fighter can be stunned again and SetStun may lengthen
// the time.
bool StunProof(int32_t state) {
    return state == ActionActor::Down || state == ActionActor::KnockDown || state == ActionActor::Knocking ||
           state == ActionActor::Singing || state == ActionActor::Appear;
}

float RandomPitch(float low, float high) {
    return platform::Engine::Require().Random().Range(low, high);
}

// The weapon type of the worn loadout's weapon, when the player owns it.
std::optional<int> WornWeaponType() {
    const ClientData& data = ClientData::instance();
    if (!data.weapon || !data.suitSet) return std::nullopt;
    // The index may be negative or point past the loadouts, so it is checked before the cast to
    // size_t, which would turn -1 into a huge value.
    if (data.wearingSuitSet < 0 || data.wearingSuitSet >= static_cast<int>(data.suitSet->size()))
        return std::nullopt;
    const std::string& uuid = (*data.suitSet)[static_cast<size_t>(data.wearingSuitSet)].weapon;
    for (const auto& owned : *data.weapon)
        if (owned.uuid == uuid) return owned.GetType();
    return std::nullopt;
}

}  // namespace

// Binds methods to the text names that callers look them up by. The spelling is part of that
// contract, CB_WeaponVisable included, so renaming a C++ method must leave its string alone.
void ActionActor::DeclareReactionOperations(platform::OperationTable& ops) {
    ops.Add("SetWound", &ActionActor::SetWound);
    ops.Add("SetStun", &ActionActor::SetStun);
    ops.Add("CB_CameraShake", &ActionActor::CB_CameraShake);
    ops.Add("CB_Dead", &ActionActor::CB_Dead);
    ops.Add("CB_Idle", &ActionActor::CB_Idle);
    ops.Add("CB_Dash", &ActionActor::CB_Dash);
    ops.Add("CB_Back", &ActionActor::CB_Back);
    ops.Add("CB_Hit", &ActionActor::CB_Hit);
    ops.Add("CB_PreAttack", &ActionActor::CB_PreAttack);
    ops.Add("CB_PostAttack", &ActionActor::CB_PostAttack);
    ops.Add("CB_Move", &ActionActor::CB_Move);
    ops.Add("CB_WeaponVisable", &ActionActor::CB_WeaponVisable);
    ops.Add("CB_CounterStart", &ActionActor::CB_CounterStart);
    ops.Add("CB_CounterEnd", &ActionActor::CB_CounterEnd);
    ops.Add("DoSocial", &ActionActor::DoSocial);
}

void ActionActor::SetWound(float t) {
    // Placed before the state check, so the own player's camera shakes even when the state refuses
    // the wound.
    if (isControllable) CB_CameraShake(t);
    if (!Woundable(CurrentActionState())) return;
    if (AvatarController* model = AC.Get()) model->PlayAnimation(WoundAnimationName);
    woundTime = t;
    CurrentActionState(Wound);
}

void ActionActor::SetStun(float t) {
    if (StunProof(CurrentActionState())) return;
    if (isControllable) CB_CameraShake(kStunShake);
    if (AvatarController* model = AC.Get()) model->PlayAnimation(StunAnimationName);
    // Keeps the longer time: with 2 left, a stun of 1 changes nothing and a stun of 3 raises it to
    // 3.
    stunTime = std::max(stunTime, t);
    CurrentActionState(Stun);
}

void ActionActor::KnockDownAlong(platform::Vector3 direction, float power) {
    if (!CanKnock) return;
    // The blur shows even when the state refuses the knock-back.
    if (isControllable) FXLayer::EnableMotionBlur(kKnockBlurSeconds);
    if (CurrentActionState() == Singing || CurrentActionState() == Appear) return;
    knockPower = power;
    knockDirection = direction;
    CurrentActionState(Knocking);
    // Played once so that the clip can finish; CheckKnockDonw later recognises it by name and
    // moves the fighter on to KnockDown.
    if (AvatarController* model = AC.Get()) model->PlayAnimationOnce(KnockingAnimationName, false);
}

void ActionActor::CB_K(platform::Vector3 sourcePosition, float power) {
    platform::Vector3 away = GetTransform().Position() - sourcePosition;
    // Height is dropped so the push stays level: a fighter at (3, 1, 4) hit from the origin gives
    // (3, 0, 4), normalised to (0.6, 0, 0.8).
    away.y = 0;
    KnockDownAlong(away.Normalized(), power);
}

// Returns true only when it has moved the fighter from the knock-back to lying down. The
// empty-name test keeps a fighter without a knock-back clip from matching a model that reports an
// empty last name.
bool ActionActor::CheckKnockDonw() {
    AvatarController* model = AC.Get();
    if (!model || KnockingAnimationName.empty() || model->GetLastAnimationName() != KnockingAnimationName)
        return false;
    CurrentActionState(KnockDown);
    model->PlayAnimation(KnockDownAnimationName);
    return true;
}

// Moves the main camera without asking whose fighter this is; SetWound and SetStun check
// isControllable before calling.
void ActionActor::CB_CameraShake(float amount) {
    platform::Camera* camera = platform::Camera::Main();
    if (!camera) return;
    if (auto* rig = camera->Object().GetComponent<platform::CameraRig>()) rig->Shake(amount);
}

void ActionActor::CB_Dead() {
    // Has to be read before the state becomes Down below, or the song would never be stopped.
    // Every client is told to stop this team's song, while the beat display is hidden just for the
    // own player.
    if (CurrentActionState() == Singing) {
        if (ArenaMain* arena = ArenaMain::Instance()) {
            if (isControllable)
                if (Clicker* beats = arena->MusicGameMain.Get()) beats->Object().SetActive(false);
            if (auto* view = arena->Object().GetComponent<platform::net::SyncedView>())
                view->RPC("Arena_StopSong", platform::net::RemoteCallTarget::All, static_cast<int32_t>(myTeam));
        }
    }
    CurrentActionState(Down);
}

void ActionActor::CB_Dash(float time) {
    // Sign and strength are stored before the sound checks, so a fighter without a dash sound
    // still moves. CB_Back uses -1 for the opposite way.
    dashInverse = 1;
    dashPower = time;
    if (!isControllable || !fxDash) return;
    if (platform::SoundSource* source = AS.Get()) {
        source->SetPitch(RandomPitch(1, 1.3f));
        source->PlayOneShot(fxDash);
    }
}

void ActionActor::CB_Back(float time) {
    dashInverse = -1;
    dashPower = time;
    if (!fxDash) return;
    if (platform::SoundSource* source = AS.Get()) {
        source->SetVolume(isControllable ? 1 : 0.5f);
        source->SetPitch(RandomPitch(0.8f, 1));
        source->PlayOneShot(fxDash);
    }
}

// Does nothing, but stays in the operation table so that a call by this name finds a method.
void ActionActor::CB_Hit(float) {}

void ActionActor::CB_PreAttack() {
    // A clip event that arrives after death must not bring the fighter back into an attack.
    if (CurrentActionState() != Down) CurrentActionState(PreAttack);
}

void ActionActor::CB_PostAttack() {
    if (CurrentActionState() == Down) return;
    CurrentActionState(PostAttack);
    if (!currentSkill) return;
    // The finishing buffs belong to the current step and come after the state change; a fighter
    // that is Down has already left above and gets none.
    for (int buffID : currentSkill->selfBuffFinish)
        AddBuff(buffID, 1);
}

void ActionActor::CB_Move() {
    CurrentActionState(Moving);
    if (AvatarController* model = AC.Get()) model->PlayAnimationOnce(RunAnimationName, false);
}

void ActionActor::CB_Idle() {
    CB_WeaponVisable(1);
    // PreAttack is kept, so a late idle event does not cancel an attack that has just begun, and
    // Down is kept so it does not revive the fighter.
    if (CurrentActionState() != PreAttack && CurrentActionState() != Down) CurrentActionState(Idle);
    // The idle pose for the worn weapon's type is for use outside a room; without an owned weapon
    // in the loadout the current animation stays.
    if (platform::net::MultiplayerClient::Get().InRoom()) return;
    if (std::optional<int> type = WornWeaponType())
        if (auto* model = Object().GetComponent<AvatarController>()) model->PlayClassIdle(*type);
}

void ActionActor::CB_WeaponVisable(int b) {
    auto* model = Object().GetComponent<AvatarController>();
    if (!model) return;
    // Only 1 shows the weapons; 0, 2 or any other value hides them. An empty hand is skipped.
    for (platform::Handle<platform::SceneObject>* hand : {&model->RightHandWeapon, &model->LeftHandWeapon})
        if (platform::SceneObject* weapon = hand->Get()) weapon->SetActive(b == 1);
}

void ActionActor::CB_CounterStart() {
    ReadyForCounter = true;
    if (CurrentActionState() == PreAttack) CurrentActionState(Counter);
}

void ActionActor::CB_CounterEnd() {
    // With the flag from CB_CounterStart still set, the counter stance ends in Idle and the flag
    // is cleared. With it unset, a fighter in PreAttack enters Counter at this point.
    if (ReadyForCounter) {
        CurrentActionState(Idle);
        if (AvatarController* model = AC.Get()) model->PlayAnimation(IdleAnimationName);
        ReadyForCounter = false;
    } else if (CurrentActionState() == PreAttack) {
        CurrentActionState(Counter);
    }
}

void ActionActor::DoSocial(int n) {
    // The state limit binds only the own fighter; for other fighters the emote is applied whatever
    // their state here.
    if (isControllable && CurrentActionState() != Idle && CurrentActionState() != Moving) return;
    // No emote has a negative number; such a value would leave a state no clip event ends.
    if (n < 0) return;
    // The state itself records which emote runs: n = 2 gives Social + 2 and plays
    // SocialAnimation[2]. The size check below keeps that index inside the list.
    CurrentActionState(Social + n);
    if (n < static_cast<int>(SocialAnimation.size()))
        if (AvatarController* model = AC.Get())
            model->PlayAnimationOnce(SocialAnimation[static_cast<size_t>(n)], false);
}
