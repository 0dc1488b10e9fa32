/*
 * Places a camera behind its target once a frame's updates are done, with a random offset on top
 * while a shake lasts. Shake only stores the seconds left and AfterUpdate spends them, so without
 * a target a shake does not run down.
 */
#include "platform/engine/CameraRig.h"

#include <cmath>

#include "platform/engine/Engine.h"

namespace platform {

void CameraRig::Shake(float amount) {
    // The negated test also catches NaN, for which amount <= 0 would be false.
    if (!(amount > 0) || !std::isfinite(amount)) return;
    if (amount > shake_) shake_ = amount;
}

void CameraRig::AfterUpdate() {
    SceneObject* followed = target.Get();
    if (!followed) return;
    Transform& camera = GetTransform();
    rest_ = followed->GetTransform().Position() + Vector3(0, verticalOffset, 0) -
            camera.Forward() * desiredDistance;
    Vector3 offset;
    if (shake_ > 0) {
        RandomGenerator& random = Engine::Require().Random();
        float width = shake_ * shakeScale;
        offset = Vector3(random.Range(-width, width), random.Range(-width, width), 0);
        shake_ -= Engine::Require().GetTime().DeltaTime();
        if (shake_ < 0) shake_ = 0;
    }
    camera.SetPosition(rest_ + camera.TransformDirection(offset));
}

void CameraRigFollow::ChangeView(Vector3 from, Vector3 towards) {
    Transform& camera = GetTransform();
    camera.SetPosition(from);
    Vector3 look = towards - from;
    if (look.SqrMagnitude() > 0) camera.SetRotation(Quaternion::LookRotation(look));
}

}  // namespace platform
