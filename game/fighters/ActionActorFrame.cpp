// The frame step, movement, the camera and lock-on.
#include <algorithm>
#include <cmath>

#include "game/arena/ArenaMain.h"
#include "game/arena/ArenaReferee.h"
#include "game/data/player/ClientData.h"
#include "game/fighters/ActionActor.h"
#include "game/lobby/LobbyMain.h"
#include "game/realtime/ArenaNetwork.h"
#include "game/services/fx/CameraPath.h"
#include "game/services/fx/FollowTargetFixed.h"
#include "platform/engine/Camera.h"
#include "platform/engine/CameraRig.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/VirtualInput.h"
#include "platform/multiplayer/MultiplayerClient.h"

using platform::Quaternion;
using platform::Vector2;
using platform::Vector3;
using platform::VirtualInput;

namespace {

// Stretches the input before the walk threshold is tested. Walking later uses the normalized
// direction, so the factor sets how light a push counts, not how fast the fighter goes: with unit
// axes a tilt of about 0.083 gives 0.5, whose square is kWalkThreshold.
constexpr float kWalkScale = 6;
// Compared with a squared length, so the input must be longer than 0.7. FreeLook uses the same
// bound to choose between the mouse and the right stick.
constexpr float kKeysOverStick = 0.49f;
constexpr float kWalkThreshold = 0.25f;
constexpr float kDashSpeed = 20;
constexpr float kKnockSpeed = 30;
constexpr float kDownSeconds = 3;
// A blend weight per second: a frame of 1/60 s takes one third of the new direction, and at 0.05 s
// the weight reaches 1.
constexpr float kTurnRate = 20;
constexpr float kCameraTurn = 10;
constexpr float kPermanentBuff = 999;

// The letter is both the name of the key button and the argument for UseSkill. The member pointer
// lets BattleStep read the slot's song flag from the fighter on each frame.
struct SlotKeys {
    const char* letter;
    const char* button;
    bool ActionActor::*isSong;
};
constexpr SlotKeys kSlots[] = {{"Q", "CB_Q", &ActionActor::isSong_Q},
                               {"W", "CB_W", &ActionActor::isSong_W},
                               {"E", "CB_E", &ActionActor::isSong_E},
                               {"R", "CB_R", &ActionActor::isSong_R},
                               {"T", "CB_T", &ActionActor::isSong_T}};

int LocalTeam() {
    int32_t team = 0;
    platform::net::MultiplayerClient::Get().LocalPlayer().TryGetProperty("Team", team);
    return team;
}

bool IsMaster() {
    return platform::net::MultiplayerClient::Get().IsRoomHost();
}

// The "HP" of the fighter's own network component; nothing without a component or without the entry.
std::optional<int32_t> OwnHP(const ActionActor& fighter) {
    const ArenaNetwork* net = fighter.Object().GetComponent<ArenaNetwork>();
    if (!net) return std::nullopt;
    auto it = net->actorStatus.find("HP");
    if (it == net->actorStatus.end()) return std::nullopt;
    return it->second;
}

// Unknown HP counts as alive: without the component or the "HP" entry this is false, so the frame
// step does not send such a fighter Down.
bool HPBelowOne(const ActionActor& fighter) {
    std::optional<int32_t> hp = OwnHP(fighter);
    return hp && *hp < 1;
}

void PlayOn(ActionActor& fighter, const std::string& clip) {
    if (AvatarController* model = fighter.AC.Get()) model->PlayAnimationOnce(clip, false);
}

void Play(ActionActor& fighter, const std::string& clip) {
    if (AvatarController* model = fighter.AC.Get()) model->PlayAnimation(clip);
}

void DisableCollider(ActionActor& fighter) {
    if (platform::CharacterMover* mover = fighter.controller.Get()) mover->SetEnabled(false);
}

void MoveBy(ActionActor& fighter, Vector3 motion) {
    if (platform::CharacterMover* mover = fighter.controller.Get()) mover->Move(motion);
}

// Full speed until the last half second, then slowing linearly; the knock-back keeps a floor of a quarter.
void KnockBackMotion(ActionActor& fighter, float dt) {
    int32_t state = fighter.CurrentActionState();
    if (state != ActionActor::KnockDown && state != ActionActor::Knocking) return;
    if (fighter.knockPower <= 0) return;
    // knockPower is the time left in seconds. With 0.45 the factor is 2 × 0.45 + 0.5 = 1.4, so 42
    // units a second; from 0.5 up it is 45, and close to 0 still 15.
    float m = std::min(fighter.knockPower, 0.5f);
    MoveBy(fighter, fighter.knockDirection * (kKnockSpeed * dt * (2 * m + 0.5f)));
    fighter.knockPower -= dt;
}

// Clears the three lock fields together, since LockOnView reads the handle and the index side by
// side. The index of -1 makes the next CB_Lock search from the front of the list.
void LoseCameraLock(ActionActor& fighter) {
    fighter.CameraLockOnTransform = {};
    fighter.isCameraLockOn = false;
    fighter.CameraLockOnIndex = -1;
}

// The last step may carry the value past the bound by less than one rate: a distance growing by
// 0.2 a frame can settle a little above 9.
void Grow(float& value, float rate, float below) {
    if (value < below) value += rate;
}

void Shrink(float& value, float rate, float above) {
    if (value > above) value -= rate;
}

Vector3 Flat(Vector3 v) {
    return {v.x, 0, v.z};
}

using A = ActionActor;

// Records from 999 s on never run out. A removal may take other records with it (an aura's hand-out),
// so the walk goes by the ids as they stood; ids are unique in the pool.
void CountDownBuffs(ActionActor& f, float dt) {
    f.buffCountdown.clear();
    for (const BuffRecord& record : f.buffPool)
        f.buffCountdown.push_back(record.ID);
    for (int id : f.buffCountdown) {
        // Looked up again for each id because RemoveBuff may have shifted or removed records; an
        // iterator kept from before could point at the wrong record or past the end.
        auto held = std::find_if(f.buffPool.begin(), f.buffPool.end(),
                                 [id](const BuffRecord& record) { return record.ID == id; });
        if (held == f.buffPool.end() || held->Time >= kPermanentBuff) continue;
        held->Time -= dt;
        if (held->Time <= 0) f.RemoveBuff(id);
    }
}

// A computer-controlled fighter on the master client runs its own knock-back, death and clips.
void MasterNPCStep(ActionActor& f, float dt) {
    KnockBackMotion(f, dt);
    // Setting Down again would only repeat the losing line.
    if (HPBelowOne(f) && f.CurrentActionState() != A::Knocking && f.CurrentActionState() != A::Down)
        f.CurrentActionState(A::Down);
    switch (f.CurrentActionState()) {
        case A::Down:
            Play(f, f.DeadAnimationName);
            DisableCollider(f);
            break;
        case A::Appear:
            PlayOn(f, f.AppearAnimationName);
            break;
        case A::Knocking:
            // A flight ends in KnockDown here even without HP; the check above spares a Knocking
            // fighter and sends it Down on the next frame.
            if (f.knockPower <= 0) {
                f.CurrentActionState(A::KnockDown);
                Play(f, f.KnockDownAnimationName);
            }
            break;
        default:
            break;
    }
}

// Remote copies and computer-controlled fighters show their state; a beaten enemy leaves after a while.
void AnimateByState(ActionActor& f, float dt) {
    const int32_t state = f.CurrentActionState();
    switch (state) {
        case A::Idle:
            PlayOn(f, f.IdleAnimationName);
            break;
        case A::Moving:
            PlayOn(f, f.RunAnimationName);
            break;
        case A::Down:
            DisableCollider(f);
            PlayOn(f, f.DeadAnimationName);
            // Adds up the time spent in Down. After 3 s only a computer-controlled fighter that is
            // no boss and not on the local player's team is hidden.
            f.CD_Bye += dt;
            if (f.CD_Bye >= kDownSeconds && f.isNPC && !f.IsBoss && f.myTeam != LocalTeam())
                f.Object().SetActive(false);
            break;
        case A::KnockDown:
            PlayOn(f, f.KnockDownAnimationName);
            break;
        case A::Appear:
            PlayOn(f, f.AppearAnimationName);
            break;
        default:
            // States from Social upward carry the emote number as an offset: Social + 2 plays
            // emote 2.
            if (state >= A::Social) f.DoSocial(state - A::Social);
            break;
    }
}

// Pulls the rig back and lets the view drift along a direction made of slow sines in world axes,
// whichever way the fighter faces.
void SingingView(platform::CameraRig& rig, platform::Transform& camera, float dt, float t) {
    Grow(rig.verticalOffset, 3 * dt, 1.8f);
    Grow(rig.desiredDistance, 12 * dt, 9);
    Vector3 sway(std::sin(0.25f * t), 0.1f * std::sin(0.5f * t) - 0.05f, 0.25f * std::cos(t));
    camera.SetRotation(
        Quaternion::Slerp(camera.Rotation(), Quaternion::LookRotation(sway), kCameraTurn * dt));
}

void LockOnView(ActionActor& f, platform::CameraRig& rig, platform::Transform& camera, Vector3 aim,
                float dt) {
    auto& list = A::ActionActorList();
    platform::SceneObject* locked = f.CameraLockOnTransform.Get();
    if (!locked || f.CameraLockOnIndex < 0 || f.CameraLockOnIndex >= static_cast<int>(list.size())) {
        LoseCameraLock(f);
        return;
    }
    Vector3 p = locked->GetTransform().Position();
    Grow(rig.verticalOffset, 3 * dt, 0.25f * p.y);
    Grow(rig.desiredDistance, 12 * dt, 0.25f * p.y + 3.8f);
    ActionActor* opponent = list[static_cast<size_t>(f.CameraLockOnIndex)].Get();
    if (!opponent || opponent->CurrentActionState() == A::Down) {
        // The target mark is left as it is; FreeLook hides it when it next runs, now that
        // isCameraLockOn is false.
        LoseCameraLock(f);
        return;
    }
    // The rig above uses the true height, the aim and the mark a capped one: a point at height 4
    // asks for offset 1 and distance 4.8, but is aimed at as if at 2.5 and marked at 3.
    p.y = std::min(p.y, 2.5f);
    Vector3 look = p - aim;
    look.y = std::min(look.y, 0.55f);
    if (look.SqrMagnitude() > 0)
        camera.SetRotation(
            Quaternion::Slerp(camera.Rotation(), Quaternion::LookRotation(look), kCameraTurn * dt));
    if (platform::SceneObject* mark = A::targetMarkObject().Get()) {
        mark->GetTransform().SetPosition(p + Vector3(0, 0.5f, 0));
        mark->SetActive(true);
    }
    camera.Translate({0, 0.5f, 0});
}

void FreeLook(platform::CameraRig& rig, platform::Transform& camera, float dt) {
    Shrink(rig.verticalOffset, 3 * dt, 0.15f);
    Shrink(rig.desiredDistance, 12 * dt, 3.8f);
    if (platform::SceneObject* mark = A::targetMarkObject().Get()) mark->SetActive(false);
    Vector3 angles = camera.LocalEulerAngles();
    float pitch = angles.x, yaw = angles.y;
    float mx = platform::Input::GetAxis("Mouse X"), my = platform::Input::GetAxis("Mouse Y");
    // A mouse movement past the bound takes the whole frame and the stick is not read. The mouse
    // turns by a fixed factor of 100; only the stick follows the speed setting.
    if (mx * mx + my * my > kKeysOverStick) {
        pitch += my * dt * -100;
        yaw += mx * dt * 100;
    } else {
        Vector2 stick = VirtualInput::GetStick(VirtualInput::Stick::Right);
        // Degrees a second at full tilt: setting 0 gives 100, setting 50 gives 200.
        float k =
            100 + 2 * static_cast<float>(ClientData::instance().SystemSetting().CameraRotateSpeedSlider);
        pitch -= k * stick.y * dt;
        yaw += k * stick.x * dt;
    }
    pitch = A::ClampPitch(pitch);
    LobbyMain* lobby = LobbyMain::Instance();
    if (ArenaMain::Instance() || (lobby && lobby->CanLook)) camera.SetLocalEulerAngles({pitch, yaw, 0});
}

void LobbyWalk(ActionActor& f, const LobbyMain& lobby, Vector3 v, float dt) {
    if (f.lastMagnitude > kWalkThreshold && lobby.CanMove) {
        f.CurrentActionState(A::Moving);
        v = v.Normalized();
        platform::Transform& self = f.GetTransform();
        Vector3 turned = Flat(self.Forward() * (1 - kTurnRate * dt) + v * (kTurnRate * dt)).Normalized();
        if (turned.SqrMagnitude() > 0) self.SetRotation(Quaternion::LookRotation(turned));
        PlayOn(f, f.RunAnimationName);
        MoveBy(f, v * (static_cast<float>(f.moveSpeed) * dt));
    } else if (f.CurrentActionState() < A::Social) {
        // A state from Social on does not get here, so a standing fighter's emote goes on until it
        // walks.
        PlayOn(f, f.IdleAnimationName);
    }
}

// Walking, turning and the skill buttons of the own fighter in a battle, by state.
void BattleStep(ActionActor& f, Vector3 v, float dt) {
    if (platform::Input::GetKeyUp(platform::KeyId::F10))
        if (ArenaReferee* referee = ArenaReferee::Instance()) referee->ShowDamageLog();
    switch (f.CurrentActionState()) {
        case A::Idle:
        case A::PostAttack:
        case A::Moving: {
            if (f.CheckKnockDonw()) break;
            // PostAttack shares this branch for the skill buttons alone: the next attack may
            // follow from it, while turning, walking and the idle clip are skipped.
            const bool post = f.CurrentActionState() == A::PostAttack;
            if (f.lastMagnitude > kWalkThreshold) {
                v = v.Normalized();
                if (!post) {
                    if (f.trigger) f.LookAt(v);
                    PlayOn(f, f.RunAnimationName);
                    int speed = f.moveSpeed + f.SumBuffParameter(BuffType::MOVEMENT_SPEED_BUFF);
                    MoveBy(f, v * (static_cast<float>(speed) * dt));
                }
            } else if (!post) {
                PlayOn(f, f.IdleAnimationName);
            }
            for (const SlotKeys& keys : kSlots) {
                // A song starts on the press; other slots fire while held.
                bool pressed = f.*keys.isSong ? VirtualInput::GetButtonDown(keys.button) ||
                                                    platform::Input::GetButtonDown(keys.letter)
                                              : VirtualInput::GetButton(keys.button) ||
                                                    platform::Input::GetButton(keys.letter);
                if (pressed) f.UseSkill(keys.letter);
            }
            break;
        }
        case A::PreAttack:
            f.CheckKnockDonw();
            break;
        case A::Down:
            PlayOn(f, f.DeadAnimationName);
            DisableCollider(f);
            break;
        case A::Knocking:
            if (f.knockPower <= 0) {
                if (HPBelowOne(f)) {
                    f.CurrentActionState(A::Down);
                } else {
                    f.CurrentActionState(A::KnockDown);
                    Play(f, f.KnockDownAnimationName);
                }
            }
            break;
        default:
            break;
    }
}

}  // namespace

void ActionActor::DeclareFrameOperations(platform::OperationTable& ops) {
    ops.Add("CB_Lock", &ActionActor::CB_Lock);
}

// Keys and stick are not mixed: past the bound the stick is ignored, otherwise the keys are. The
// vertical axis is subtracted because the forward key reads negative on it. With h = 0.5 and w =
// 0.5 the squares add up to 0.5, which picks the keys: 3 to the right and 3 back.
Vector3 ActionActor::MovementInput(Vector3 forward, Vector3 right, Vector2 stick, float h, float w) {
    if (h * h + w * w > kKeysOverStick) return (right * h - forward * w) * kWalkScale;
    return (forward * stick.y + right * stick.x) * kWalkScale;
}

float ActionActor::ClampPitch(float pitch) {
    // fmod keeps the sign, hence the added turn: -30 becomes 330, which is then held at 340.
    pitch = std::fmod(pitch, 360.0f);
    if (pitch < 0) pitch += 360;
    // The result lies in 0 to 20 or 340 to 360. The range between is split at 170, so 169 goes to
    // 20 and 170 to 340.
    if (pitch > 20 && pitch < 170) return 20;
    if (pitch >= 170 && pitch < 340) return 340;
    return pitch;
}

// Runs in a fixed order: match gate, cooldowns and buffs, wound and stun timers, dash, then the
// master's steering of computer-controlled fighters. A fighter that is not controllable shows its
// state and stops there; the own one goes on to knock-back, camera, input and movement. Each early
// return cuts off what follows, so moving a block past one changes who gets it and when.
void ActionActor::Update() {
    platform::Engine& engine = platform::Engine::Require();
    const float dt = engine.GetTime().DeltaTime();
    const float t = static_cast<float>(engine.GetTime().GameTime());

    // Match gate: outside GameStart nothing runs; in the warm-up computer-controlled fighters stand idle.
    if (ArenaReferee* referee = ArenaReferee::Instance()) {
        if (referee->GameState == ArenaGameState::Ready && isNPC) {
            Play(*this, IdleAnimationName);
            PlayOn(*this, IdleAnimationName);
            return;
        }
        if (referee->GameState != ArenaGameState::GameStart) return;
    }

    if (ArenaMain::Instance()) {
        // The cooldowns are not stopped at 0: one second left reads about -3 after four, so
        // compare them by sign and not with 0 itself.
        for (float* cd : {&CD_Q, &CD_W, &CD_E, &CD_R, &CD_T})
            *cd -= dt;
        CountDownBuffs(*this, dt);
        UpdateDamageVolumes();
    }

    // The time is tested before it is lowered, so the fighter turns Idle on the frame after
    // woundTime has run out. The stun below works the same way.
    if (CurrentActionState() == Wound) {
        if (woundTime > 0)
            PlayOn(*this, WoundAnimationName);
        else
            CurrentActionState(Idle);
        woundTime -= dt;
    }
    if (CurrentActionState() == Stun) {
        // A computer-controlled fighter's copy waits for its master's stream to end the stun.
        if (isNPC && !IsMaster()) {
            PlayOn(*this, StunAnimationName);
        } else {
            if (stunTime > 0)
                PlayOn(*this, StunAnimationName);
            else
                CurrentActionState(Idle);
            stunTime -= dt;
        }
    }

    // dashPower is the time left in seconds, capped at 0.5 for the speed: 0.3 gives 20 × 2 × 0.3 =
    // 12 units a second, fading to 0 with no floor. Outside the two attack states it does not run
    // down.
    if ((CurrentActionState() == PreAttack || CurrentActionState() == PostAttack) && dashPower > 0) {
        float m = std::min(dashPower, 0.5f);
        MoveBy(*this, GetTransform().Forward() * (dashInverse * kDashSpeed * dt * 2 * m));
        dashPower -= dt;
    }

    if (isNPC && IsMaster()) MasterNPCStep(*this, dt);
    if (!isControllable) {
        AnimateByState(*this, dt);
        return;
    }

    // Ahead of the exclusive-camera return, so a cut-in does not freeze the motion of a flight,
    // while walking, buttons and the view wait until it is over.
    KnockBackMotion(*this, dt);
    if (CameraPath::IsExclusiveMode()) return;

    platform::Camera* mainCamera = platform::Camera::Main();
    if (!mainCamera) return;
    platform::Transform& camera = mainCamera->GetTransform();
    platform::Transform& self = GetTransform();
    if (platform::Input::GetMouseButtonUp(1))
        if (auto* follow = mainCamera->Object().GetComponent<platform::CameraRigFollow>())
            follow->ChangeView(self.Position() - self.Forward() * 10, self.Position());

    auto* rig = mainCamera->Object().GetComponent<platform::CameraRig>();
    // Without a rig the own fighter does not walk either, since the input is read after this
    // return.
    if (!rig) return;
    platform::Transform& aim = *GetTargetTransform();
    rig->target = aim.Object().GetHandle();
    if (CurrentActionState() == Singing)
        SingingView(*rig, camera, dt, t);
    else if (isCameraLockOn)
        LockOnView(*this, *rig, camera, aim.Position(), dt);
    else
        FreeLook(*rig, camera, dt);

    // Uses the axes stored on the previous frame. They are refreshed from the camera a few lines
    // down, so a turn of the camera bends the walk one frame later.
    Vector3 v = MovementInput(forward, right, VirtualInput::GetStick(VirtualInput::Stick::Left),
                              platform::Input::GetAxis("Horizontal"), platform::Input::GetAxis("Vertical"));
    // Any input above zero swaps Idle for Moving, while walking needs kWalkThreshold: in a battle
    // a very light tilt reads Moving, yet the fighter stands and plays the idle clip.
    trigger = v.SqrMagnitude() > 0;
    if (trigger && CurrentActionState() == Idle) CurrentActionState(Moving);
    if (!trigger && CurrentActionState() == Moving) CurrentActionState(Idle);
    forward = Flat(camera.Forward());
    right = Flat(camera.Right());
    lastMagnitude = v.SqrMagnitude();

    if (VirtualInput::GetButtonDown("CB_Lock") || platform::Input::GetButtonDown("Lock")) CB_Lock();

    if (LobbyMain* lobby = LobbyMain::Instance())
        LobbyWalk(*this, *lobby, v, dt);
    else
        BattleStep(*this, v, dt);

    // The height is set to 0 before the camera anchor is updated, so the anchor follows the final
    // position.
    Vector3 at = self.Position();
    self.SetPosition({at.x, 0, at.z});
    if (FollowTargetFixed* anchor = CameraPosition.Get()) anchor->UpdatePosition();
}

// Grounds the fighter also on frames in which Update returned early, as it does for copies or
// without a camera.
void ActionActor::AfterUpdate() {
    platform::Transform& self = GetTransform();
    Vector3 at = self.Position();
    if (at.y != 0) self.SetPosition({at.x, 0, at.z});
}

void ActionActor::LookAt(Vector3 d) {
    const float dt = platform::Engine::Require().GetTime().DeltaTime();
    platform::Transform& self = GetTransform();
    d = d.Normalized();
    Vector3 g = d;
    // From 0.05 s on the blend weight would be 1 or more, so the new direction is taken whole.
    if (dt < 0.05f) {
        Vector3 f = self.Forward();
        // Blending with a nearly opposite direction would barely turn the fighter or cancel out to
        // nothing, so the turn goes by the right side first.
        if (Vector3::Dot(f, d) < -0.97f) d = self.Right();
        g = f * (1 - kTurnRate * dt) + d * (kTurnRate * dt);
    }
    g = Flat(g).Normalized();
    if (g.SqrMagnitude() > 0) self.SetRotation(Quaternion::LookRotation(g));
}

// Looks for the next living opponent after the current index and does not wrap round. With
// opponents at 3 and 5 the presses give 3, 5 and then no lock, after which the search starts from
// the front again.
void ActionActor::CB_Lock() {
    auto& list = ActionActorList();
    const int count = static_cast<int>(list.size());
    for (++CameraLockOnIndex; CameraLockOnIndex < count; ++CameraLockOnIndex) {
        ActionActor* other = list[static_cast<size_t>(CameraLockOnIndex)].Get();
        if (!other || other->isControllable || other->myTeam == myTeam || other->CurrentActionState() == Down)
            continue;
        CameraLockOnTransform = other->GetTargetTransform()->Object().GetHandle();
        isCameraLockOn = true;
        return;
    }
    LoseCameraLock(*this);
}
