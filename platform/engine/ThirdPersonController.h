#pragma once
// A sample third-person character: walks, trots and runs relative to the main camera, turns towards
// where it goes, jumps, and falls, all through its CharacterMover (added when missing). It reports what
// an orbit camera needs: the time since the camera may follow again (the lock-camera timer, reset when
// the character starts or stops moving and while it jumps), whether it is jumping, whether it moves
// backwards, and its mover whose bounds are the character's.
//
// It reads the engine's input (the axes "Horizontal" and "Vertical", the button "Jump", left shift to
// run) unless told not to; then its intent is set in code.
//
//   auto* hero = object->AddComponent<ThirdPersonController>();
//   hero->readsInput = false;
//   hero->SetMoveInput({0, 1});  // x right, y forward, each -1..1; holds until changed
//   hero->Jump();
//   if (hero->LockCameraTimer() < 0.2f) ...
#include "platform/core/Math.h"
#include "platform/engine/CharacterMover.h"
#include "platform/engine/Component.h"

namespace platform {

class ThirdPersonController : public Component {
public:
    // Units per second.
    float walkSpeed = 2;
    float trotSpeed = 4;
    float runSpeed = 6;
    // Walking this long turns into a trot.
    float trotAfterSeconds = 3;
    float speedSmoothing = 10;
    // Degrees per second towards the wanted direction.
    float rotateSpeed = 500;
    float inAirControlAcceleration = 3;
    float jumpHeight = 0.5f;
    float gravity = 20;
    bool canJump = true;
    // A jump pressed this long before landing still counts; jumps come at most this often.
    float jumpTimeout = 0.15f;
    float jumpRepeatTime = 0.05f;
    bool isControllable = true;
    bool readsInput = true;

    // This frame's movement intent, each axis -1..1; it holds until changed.
    void SetMoveInput(Vector2 axes) { input_ = axes; }
    void SetRun(bool run) { run_ = run; }
    // Asks for a jump (taken when grounded within jumpTimeout).
    void Jump();

    float LockCameraTimer() const { return lockCameraTimer_; }
    bool IsJumping() const { return jumping_; }
    bool IsMovingBackwards() const { return movingBack_; }
    bool IsMoving() const { return isMoving_; }
    bool IsGrounded() const { return mover_ && mover_->IsGrounded(); }
    bool HasJumpReachedApex() const { return jumpingReachedApex_; }
    float Speed() const { return moveSpeed_; }
    Vector3 Direction() const { return moveDirection_; }
    CharacterMover* Mover() const { return mover_; }
    // A copy finds its own mover when it wakes.
    static constexpr auto CopyMembers() { return CopyFresh(&ThirdPersonController::mover_); }

protected:
    void WhenWoken() override;
    void Update() override;

private:
    void UpdateSmoothedMovementDirection(float dt, double now);
    void ApplyJumping(double now);

    CharacterMover* mover_ = nullptr;
    Vector2 input_;
    bool run_ = false;
    Vector3 moveDirection_ = Vector3::Forward();
    Vector3 inAirVelocity_;
    float moveSpeed_ = 0;
    float verticalSpeed_ = 0;
    float lockCameraTimer_ = 0;
    bool jumping_ = false;
    bool jumpingReachedApex_ = false;
    bool movingBack_ = false;
    bool isMoving_ = false;
    double walkTimeStart_ = 0;
    double lastJumpButtonTime_ = -10;
    double lastJumpTime_ = -1;
};

}  // namespace platform
