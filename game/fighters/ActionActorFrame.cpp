// The frame step, movement, the camera and lock-on.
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

constexpr float kWalkScale = 6;
constexpr float kKeysOverStick = 0.49f;
constexpr float kWalkThreshold = 0.25f;
constexpr float kDashSpeed = 20;
constexpr float kKnockSpeed = 30;
constexpr float kDownSeconds = 3;
constexpr float kTurnRate = 20;
constexpr float kCameraTurn = 10;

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
    return platform::net::MultiplayerClient::Get().IsMasterClient();
}

// The "HP" of the fighter's own network component; nothing without a component or without the entry.
std::optional<int32_t> OwnHP(const ActionActor& fighter) {
    const ArenaNetwork* net = fighter.Object().GetComponent<ArenaNetwork>();
    if (!net) return std::nullopt;
    auto it = net->actorStatus.find("HP");
    if (it == net->actorStatus.end()) return std::nullopt;
    return it->second;
}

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
    float m = std::min(fighter.knockPower, 0.5f);
    MoveBy(fighter, fighter.knockDirection * (kKnockSpeed * dt * (2 * m + 0.5f)));
    fighter.knockPower -= dt;
}

void LoseCameraLock(ActionActor& fighter) {
    fighter.CameraLockOnTransform = {};
    fighter.isCameraLockOn = false;
    fighter.CameraLockOnIndex = -1;
}

void Grow(float& value, float rate, float below) {
    if (value < below) value += rate;
}

void Shrink(float& value, float rate, float above) {
    if (value > above) value -= rate;
}

Vector3 Flat(Vector3 v) {
    return {v.x, 0, v.z};
}

}  // namespace

void ActionActor::DeclareFrameOperations(platform::OperationTable& ops) {
    ops.Add("CB_Lock", &ActionActor::CB_Lock);
}

Vector3 ActionActor::MovementInput(Vector3 forward, Vector3 right, Vector2 stick, float h, float w) {
    if (h * h + w * w > kKeysOverStick) return (right * h - forward * w) * kWalkScale;
    return (forward * stick.y + right * stick.x) * kWalkScale;
}

float ActionActor::ClampPitch(float pitch) {
    pitch = std::fmod(pitch, 360.0f);
    if (pitch < 0) pitch += 360;
    if (pitch > 20 && pitch < 170) return 20;
    if (pitch >= 170 && pitch < 340) return 340;
    return pitch;
}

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
        for (float* cd : {&CD_Q, &CD_W, &CD_E, &CD_R, &CD_T})
            *cd -= dt;
        CountDownBuffs(dt);
        UpdateDamageVolumes();
    }

    const bool drivenHere = !isNPC || IsMaster();
    if (CurrentActionState() == Wound) {
        if (woundTime > 0)
            PlayOn(*this, WoundAnimationName);
        else
            CurrentActionState(Idle);
        woundTime -= dt;
    }
    if (CurrentActionState() == Stun) {
        if (!drivenHere) {
            PlayOn(*this, StunAnimationName);
        } else {
            if (stunTime > 0)
                PlayOn(*this, StunAnimationName);
            else
                CurrentActionState(Idle);
            stunTime -= dt;
        }
    }

    if ((CurrentActionState() == PreAttack || CurrentActionState() == PostAttack) && dashPower > 0) {
        float m = std::min(dashPower, 0.5f);
        MoveBy(*this, GetTransform().Forward() * (dashInverse * kDashSpeed * dt * 2 * m));
        dashPower -= dt;
    }

    if (isNPC && IsMaster()) {
        KnockBackMotion(*this, dt);
        // Setting Down again would only repeat the losing line.
        if (HPBelowOne(*this) && CurrentActionState() != Knocking && CurrentActionState() != Down)
            CurrentActionState(Down);
        switch (CurrentActionState()) {
            case Down:
                Play(*this, DeadAnimationName);
                DisableCollider(*this);
                break;
            case Appear:
                PlayOn(*this, AppearAnimationName);
                break;
            case Knocking:
                if (knockPower <= 0) {
                    CurrentActionState(KnockDown);
                    Play(*this, KnockDownAnimationName);
                }
                break;
            default:
                break;
        }
    }

    if (!isControllable) {
        const int32_t state = CurrentActionState();
        switch (state) {
            case Idle:
                PlayOn(*this, IdleAnimationName);
                break;
            case Moving:
                PlayOn(*this, RunAnimationName);
                break;
            case Down:
                DisableCollider(*this);
                PlayOn(*this, DeadAnimationName);
                CD_Bye += dt;
                if (CD_Bye >= kDownSeconds && isNPC && !IsBoss && myTeam != LocalTeam())
                    Object().SetActive(false);
                break;
            case KnockDown:
                PlayOn(*this, KnockDownAnimationName);
                break;
            case Appear:
                PlayOn(*this, AppearAnimationName);
                break;
            default:
                if (state >= Social) DoSocial(state - Social);
                break;
        }
        return;
    }

    KnockBackMotion(*this, dt);

    if (CameraPath::IsExclusiveMode()) return;

    platform::Camera* mainCamera = platform::Camera::Main();
    platform::SceneObject* cameraObject = mainCamera ? &mainCamera->Object() : nullptr;
    platform::Transform& self = GetTransform();
    if (cameraObject && platform::Input::GetMouseButtonUp(1))
        if (auto* follow = cameraObject->GetComponent<platform::CameraRigFollow>())
            follow->ChangeView(self.Position() - self.Forward() * 10, self.Position());

    auto* rig = cameraObject ? cameraObject->GetComponent<platform::CameraRig>() : nullptr;
    if (!rig) return;
    platform::Transform& aim = *GetTargetTransform();
    rig->target = aim.Object().GetHandle();
    platform::Transform& camera = cameraObject->GetTransform();

    if (CurrentActionState() == Singing) {
        Grow(rig->verticalOffset, 3 * dt, 1.8f);
        Grow(rig->desiredDistance, 12 * dt, 9);
        Vector3 sway(std::sin(0.25f * t), 0.1f * std::sin(0.5f * t) - 0.05f, 0.25f * std::cos(t));
        camera.SetRotation(
            Quaternion::Slerp(camera.Rotation(), Quaternion::LookRotation(sway), kCameraTurn * dt));
    } else if (isCameraLockOn) {
        auto& list = ActionActorList();
        platform::SceneObject* locked = CameraLockOnTransform.Get();
        if (!locked || CameraLockOnIndex < 0 || CameraLockOnIndex >= static_cast<int>(list.size())) {
            LoseCameraLock(*this);
        } else {
            Vector3 p = locked->GetTransform().Position();
            Grow(rig->verticalOffset, 3 * dt, 0.25f * p.y);
            Grow(rig->desiredDistance, 12 * dt, 0.25f * p.y + 3.8f);
            ActionActor* opponent = list[static_cast<size_t>(CameraLockOnIndex)].Get();
            if (!opponent || opponent->CurrentActionState() == Down) {
                LoseCameraLock(*this);
            } else {
                p.y = std::min(p.y, 2.5f);
                Vector3 look = p - aim.Position();
                look.y = std::min(look.y, 0.55f);
                if (look.SqrMagnitude() > 0)
                    camera.SetRotation(Quaternion::Slerp(camera.Rotation(), Quaternion::LookRotation(look),
                                                         kCameraTurn * dt));
                if (platform::SceneObject* mark = targetMarkObject().Get()) {
                    mark->GetTransform().SetPosition(p + Vector3(0, 0.5f, 0));
                    mark->SetActive(true);
                }
                camera.Translate({0, 0.5f, 0});
            }
        }
    } else {
        Shrink(rig->verticalOffset, 3 * dt, 0.15f);
        Shrink(rig->desiredDistance, 12 * dt, 3.8f);
        if (platform::SceneObject* mark = targetMarkObject().Get()) mark->SetActive(false);
        Vector3 angles = camera.LocalEulerAngles();
        float pitch = angles.x, yaw = angles.y;
        float mx = platform::Input::GetAxis("Mouse X"), my = platform::Input::GetAxis("Mouse Y");
        if (mx * mx + my * my > kKeysOverStick) {
            pitch += my * dt * -100;
            yaw += mx * dt * 100;
        } else {
            Vector2 stick = VirtualInput::GetStick(VirtualInput::Stick::Right);
            float k =
                100 + 2 * static_cast<float>(ClientData::instance().SystemSetting().CameraRotateSpeedSlider);
            pitch -= k * stick.y * dt;
            yaw += k * stick.x * dt;
        }
        pitch = ClampPitch(pitch);
        LobbyMain* lobby = LobbyMain::Instance();
        if (ArenaMain::Instance() || (lobby && lobby->CanLook)) camera.SetLocalEulerAngles({pitch, yaw, 0});
    }

    Vector3 v = MovementInput(forward, right, VirtualInput::GetStick(VirtualInput::Stick::Left),
                              platform::Input::GetAxis("Horizontal"), platform::Input::GetAxis("Vertical"));
    const bool moving = v.SqrMagnitude() > 0;
    trigger = moving;
    if (moving && CurrentActionState() == Idle) CurrentActionState(Moving);
    if (!moving && CurrentActionState() == Moving) CurrentActionState(Idle);
    forward = Flat(camera.Forward());
    right = Flat(camera.Right());
    lastMagnitude = v.SqrMagnitude();

    if (VirtualInput::GetButtonDown("CB_Lock") || platform::Input::GetButtonDown("Lock")) CB_Lock();

    if (LobbyMain* lobby = LobbyMain::Instance()) {
        if (lastMagnitude > kWalkThreshold && lobby->CanMove) {
            CurrentActionState(Moving);
            v = v.Normalized();
            Vector3 f = Flat(self.Forward() * (1 - kTurnRate * dt) + v * (kTurnRate * dt)).Normalized();
            if (f.SqrMagnitude() > 0) self.SetRotation(Quaternion::LookRotation(f));
            PlayOn(*this, RunAnimationName);
            MoveBy(*this, v * (static_cast<float>(moveSpeed) * dt));
        } else if (CurrentActionState() < Social) {
            PlayOn(*this, IdleAnimationName);
        }
    } else {
        if (platform::Input::GetKeyUp(platform::KeyCode::F10))
            if (ArenaReferee* referee = ArenaReferee::Instance()) referee->ShowDamageLog();
        switch (CurrentActionState()) {
            case Idle:
            case PostAttack:
            case Moving: {
                if (CheckKnockDonw()) break;
                const bool post = CurrentActionState() == PostAttack;
                if (lastMagnitude > kWalkThreshold) {
                    v = v.Normalized();
                    if (!post) {
                        if (trigger) LookAt(v);
                        PlayOn(*this, RunAnimationName);
                        MoveBy(*this, v * (static_cast<float>(
                                               moveSpeed + SumBuffParameter(BuffType::MOVEMENT_SPEED_BUFF)) *
                                           dt));
                    }
                } else if (!post) {
                    PlayOn(*this, IdleAnimationName);
                }
                for (const SlotKeys& keys : kSlots) {
                    // A song starts on the press; other slots fire while held.
                    bool pressed = this->*keys.isSong ? VirtualInput::GetButtonDown(keys.button) ||
                                                            platform::Input::GetButtonDown(keys.letter)
                                                      : VirtualInput::GetButton(keys.button) ||
                                                            platform::Input::GetButton(keys.letter);
                    if (pressed) UseSkill(keys.letter);
                }
                break;
            }
            case PreAttack:
                CheckKnockDonw();
                break;
            case Down:
                PlayOn(*this, DeadAnimationName);
                DisableCollider(*this);
                break;
            case Knocking:
                if (knockPower <= 0) {
                    if (HPBelowOne(*this)) {
                        CurrentActionState(Down);
                    } else {
                        CurrentActionState(KnockDown);
                        Play(*this, KnockDownAnimationName);
                    }
                }
                break;
            default:
                break;
        }
    }

    Vector3 at = self.Position();
    self.SetPosition({at.x, 0, at.z});
    if (FollowTargetFixed* anchor = CameraPosition.Get()) anchor->UpdatePosition();
}

void ActionActor::LateUpdate() {
    platform::Transform& self = GetTransform();
    Vector3 at = self.Position();
    if (at.y != 0) self.SetPosition({at.x, 0, at.z});
}

void ActionActor::LookAt(Vector3 d) {
    const float dt = platform::Engine::Require().GetTime().DeltaTime();
    platform::Transform& self = GetTransform();
    d = d.Normalized();
    Vector3 g = d;
    if (dt < 0.05f) {
        Vector3 f = self.Forward();
        if (Vector3::Dot(f, d) < -0.97f) d = self.Right();
        g = f * (1 - kTurnRate * dt) + d * (kTurnRate * dt);
    }
    g = Flat(g).Normalized();
    if (g.SqrMagnitude() > 0) self.SetRotation(Quaternion::LookRotation(g));
}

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
