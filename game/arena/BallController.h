#pragma once
// A rolling ball for trying out maps and camera rigs in demonstration scenes: the movement axes push it
// along the facing of `parent` (which carries the camera and follows the ball), space jumps while a short
// downward ray finds ground, Q and E turn the facing by a quarter.
//
//   auto* ball = sphere->AddComponent<BallController>();   // with a RigidBody on the same object
//   ball->parent = rig->GetHandle();  ball->layerMask = Layers::MaskOf(groundLayer);
#include <cstdint>

#include "platform/core/Math.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/RigidBody.h"
#include "platform/engine/SceneObject.h"

class BallController : public platform::Component {
public:
    static constexpr float kGroundRay = 0.6f;

    float speed = 500;
    float jumpStrength = 1000;
    platform::Handle<platform::SceneObject> parent;
    uint32_t layerMask = 0;
    platform::Handle<platform::RigidBody> rb;
    platform::Vector3 movement;
    bool inputJump = false;
    platform::Vector3 forwardVector = platform::Vector3::Forward();
    bool grounded = false;

    static constexpr auto CopyMembers() {
        return std::tuple_cat(platform::CopyRemapped(&BallController::parent),
                              platform::CopyFresh(&BallController::rb));
    }

    // One physics step: push along the axes, look for ground, jump when asked and grounded.
    void FixedUpdate();

protected:
    void Start() override;
    void Update() override;
    void WhenDestroyed() override;

private:
    void FaceForward();
    int hook_ = -1;
};
