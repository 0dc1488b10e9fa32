/*
 * Rolls a rigid-body ball by forces and keeps a separate carrier object on top of it. The frame
 * update moves the carrier, turns the facing and notes a jump request; the fixed physics step
 * reads the axes, pushes the ball, looks for ground and uses up the request. Start finds the body
 * and registers that step, and WhenDestroyed removes it.
 */
#include "game/arena/BallController.h"

#include "platform/engine/Input.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Ray.h"

void BallController::Start() {
    inputJump = false;
    movement = {};
    grounded = false;
    if (auto* body = Object().GetComponent<platform::RigidBody>()) rb = body->HandleOf<platform::RigidBody>();
    forwardVector = GetTransform().Forward();
    FaceForward();
    hook_ = platform::Physics::World().AddFixedStepHook(*this, [this] { FixedUpdate(); });
}

void BallController::WhenDestroyed() {
    // A negative hook means none is registered, as when Start never ran.
    if (hook_ >= 0) platform::Physics::World().RemoveFixedStepHook(hook_);
    hook_ = -1;
}

void BallController::FaceForward() {
    if (platform::SceneObject* carrier = parent.Get()) {
        platform::Transform& t = carrier->GetTransform();
        t.LookAt(t.Position() + forwardVector);
    }
}

void BallController::Update() {
    if (platform::SceneObject* carrier = parent.Get()) carrier->GetTransform().SetPosition(GetTransform().Position());
    using platform::Input;
    using platform::KeyId;
    if (Input::GetKeyUp(KeyId::Space)) inputJump = true;
    if (Input::GetKeyUp(KeyId::Q)) {
        // Minus 90 degrees about the up axis turns (0, 0, 1) into (-1, 0, 0).
        forwardVector = platform::Quaternion::AngleAxis(-90, platform::Vector3::Up()) * forwardVector;
        FaceForward();
    }
    if (Input::GetKeyUp(KeyId::E)) {
        forwardVector = platform::Quaternion::AngleAxis(90, platform::Vector3::Up()) * forwardVector;
        FaceForward();
    }
}

void BallController::FixedUpdate() {
    platform::RigidBody* body = rb.Get();
    platform::SceneObject* carrier = parent.Get();
    const platform::Vector3 axes{platform::Input::GetAxis("Horizontal"), 0, platform::Input::GetAxis("Vertical")};
    movement = carrier ? carrier->GetTransform().Rotation() * axes : axes;
    if (body) body->AddForce(movement * speed);
    grounded = platform::Physics::Raycast({GetTransform().Position(), platform::Vector3{0, -1, 0}}, kGroundRay,
                                          layerMask, false);
    if (inputJump && grounded && body) body->AddForce(platform::Vector3::Up() * jumpStrength);
    // Cleared even when no jump happened, so a request made in the air is not saved for the
    // landing.
    inputJump = false;
}
