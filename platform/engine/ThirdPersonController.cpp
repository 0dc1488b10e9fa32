/*
 * Moves a character through its CharacterMover, once per Update. The intent, from input or from
 * setters, becomes a flat direction and an eased speed relative to the main camera; gravity and
 * jumping set the vertical speed; then one Move carries the sum. Grounding is read before the move
 * to choose ground or air rules, and again after it to choose the facing and end a jump.
 */
#include "platform/engine/ThirdPersonController.h"

#include <cmath>

#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/SceneManager.h"

namespace platform {

namespace {
Vector3 Flat(Vector3 v) {
    return Vector3{v.x, 0, v.z}.Normalized();
}

// Turns `from` towards `to` (both flat and unit) by at most maxDegrees.
Vector3 RotateTowards(Vector3 from, Vector3 to, float maxDegrees) {
    // The cross product's y gives the turn's sign and the dot product its size, so the angle runs
    // from -180 to 180 and the shorter way is taken. From forward to right is 90; at 500 degrees
    // per second, a 0.02 s frame turns at most 10 of them.
    float angle = std::atan2(Vector3::Cross(from, to).y, Vector3::Dot(from, to)) * kRad2Deg;
    float step = Clamp(angle, -maxDegrees, maxDegrees);
    return (Quaternion::AngleAxis(step, Vector3::Up()) * from).Normalized();
}
}  // namespace

void ThirdPersonController::WhenWoken() {
    mover_ = GetComponent<CharacterMover>();
    if (!mover_) mover_ = Object().AddComponent<CharacterMover>();
    moveDirection_ = Flat(GetTransform().Forward());
    if (moveDirection_ == Vector3::Zero()) moveDirection_ = Vector3::Forward();
}

void ThirdPersonController::Jump() {
    // Only the time is noted; ApplyJumping acts on it in a later Update, if the character is
    // grounded soon enough.
    lastJumpButtonTime_ = Object().Manager().GetEngine().GetTime().GameTime();
}

void ThirdPersonController::UpdateSmoothedMovementDirection(float dt, double now) {
    Camera* camera = Camera::Main();
    Vector3 forward = camera ? Flat(camera->GetTransform().Forward()) : Vector3::Forward();
    if (forward == Vector3::Zero()) forward = Vector3::Forward();
    // Forward turned a quarter about the up axis: (0, 0, 1) gives (1, 0, 0).
    Vector3 right{forward.z, 0, -forward.x};
    Vector2 in = isControllable ? input_ : Vector2{};

    movingBack_ = in.y < -0.2f;
    bool wasMoving = isMoving_;
    isMoving_ = std::fabs(in.x) > 0.1f || std::fabs(in.y) > 0.1f;
    Vector3 target = right * in.x + forward * in.y;

    if (IsGrounded()) {
        // The camera holds still for a moment when the character starts or stops.
        lockCameraTimer_ += dt;
        if (isMoving_ != wasMoving) lockCameraTimer_ = 0;
        if (target != Vector3::Zero()) {
            Vector3 wanted = target.Normalized();
            // From a stand it faces the new way at once; on the move it turns.
            if (moveSpeed_ < walkSpeed * 0.9f)
                moveDirection_ = wanted;
            else
                moveDirection_ = RotateTowards(moveDirection_, wanted, rotateSpeed * dt);
        }
        // The cap keeps diagonals from being faster: (1, 1) has length 1.41 but counts as 1, while
        // a half-tilted stick gives half speed.
        float targetSpeed = std::min(target.Magnitude(), 1.0f);
        if (run_)
            targetSpeed *= runSpeed;
        else if (now - walkTimeStart_ > trotAfterSeconds)
            targetSpeed *= trotSpeed;
        else
            targetSpeed *= walkSpeed;
        // Each frame closes part of the gap: with smoothing 10 and a 0.02 s frame, a fifth of it.
        moveSpeed_ = Lerp(moveSpeed_, targetSpeed, speedSmoothing * dt);
        // Below 0.6 at the default walking speed the trot clock starts again, so slowing down
        // costs the trot.
        if (moveSpeed_ < walkSpeed * 0.3f) walkTimeStart_ = now;
    } else {
        if (jumping_) lockCameraTimer_ = 0;
        if (isMoving_) inAirVelocity_ += target.Normalized() * dt * inAirControlAcceleration;
    }
}

void ThirdPersonController::ApplyJumping(double now) {
    if (now < lastJumpTime_ + jumpRepeatTime) return;
    if (IsGrounded() && canJump && now < lastJumpButtonTime_ + jumpTimeout) {
        // The launch speed whose rise ends at jumpHeight: height 0.5 and gravity 20 give the root
        // of 20, about 4.47.
        verticalSpeed_ = std::sqrt(2 * jumpHeight * gravity);
        jumping_ = true;
        jumpingReachedApex_ = false;
        lastJumpTime_ = now;
        // Uses up the press, so that one press makes one jump.
        lastJumpButtonTime_ = -10;
    }
}

void ThirdPersonController::Update() {
    if (!mover_ || mover_->IsDestroyed()) return;
    const Time& time = Object().Manager().GetEngine().GetTime();
    float dt = time.DeltaTime();
    double now = time.GameTime();
    if (readsInput) {
        // This project's vertical axis reads the up key as negative.
        input_ = {Input::GetAxisRaw("Horizontal"), -Input::GetAxisRaw("Vertical")};
        run_ = Input::GetKey(KeyId::LeftShift);
        if (Input::GetButtonDown("Jump")) lastJumpButtonTime_ = now;
    }
    UpdateSmoothedMovementDirection(dt, now);
    // Pressed against the ground while on it, so that it stays grounded; falling otherwise.
    if (IsGrounded())
        verticalSpeed_ = -gravity * dt;
    else
        verticalSpeed_ -= gravity * dt;
    // Must follow the gravity step, which would otherwise replace the launch speed with the ground
    // press.
    ApplyJumping(now);
    if (jumping_ && !jumpingReachedApex_ && verticalSpeed_ <= 0) jumpingReachedApex_ = true;

    Vector3 motion = (moveDirection_ * moveSpeed_ + Vector3{0, verticalSpeed_, 0} + inAirVelocity_) * dt;
    mover_->Move(motion);

    Vector3 facing = IsGrounded() ? moveDirection_ : Flat(mover_->Velocity());
    if (facing != Vector3::Zero()) GetTransform().SetRotation(Quaternion::LookRotation(facing));
    if (IsGrounded()) {
        inAirVelocity_ = Vector3::Zero();
        // The speed test keeps a jump alive in its launch frame, should the mover still report
        // ground.
        if (jumping_ && verticalSpeed_ <= 0) jumping_ = false;
    }
}

}  // namespace platform
