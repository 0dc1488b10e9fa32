#pragma once
// The third-person rig on a camera: after every frame's updates it places its camera on the line behind
// the target along the camera's own forward axis, `desiredDistance` away and raised by `verticalOffset`,
// with a shake that dies away on top. Whoever drives the camera sets the rotation, the target, the offset
// and the distance each frame; the rig only places. `CameraRigFollow` gives the same camera a change of
// view: from a position, looking at a point.
//
//   auto* rig = Camera::Main()->Object().GetComponent<CameraRig>();
//   rig->target = fighter->GetTargetTransform()->Object().GetHandle();
//   rig->Shake(0.5f);
#include "platform/core/Math.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"

namespace platform {

class CameraRig : public Component {
public:
    Handle<SceneObject> target;
    float verticalOffset = 0.15f;
    float desiredDistance = 3.8f;
    // Largest shake offset, in world units per unit of amount.
    float shakeScale = 0.1f;

    // Shakes for `amount` seconds, starting `amount` × shakeScale wide; a weaker shake does not cut a
    // stronger one short. Amounts that are not positive numbers are ignored.
    void Shake(float amount);
    // Seconds of shake left.
    float ShakeLeft() const { return shake_; }
    // Where the rig put the camera the last time, shake left out.
    Vector3 RestPosition() const { return rest_; }

    static constexpr auto CopyMembers() {
        return std::tuple_cat(CopyRemapped(&CameraRig::target), CopyFresh(&CameraRig::shake_));
    }

protected:
    void AfterUpdate() override;

private:
    float shake_ = 0;
    Vector3 rest_;
};

class CameraRigFollow : public Component {
public:
    // The camera stands at `from` and looks at `towards`; the rig then keeps the new direction.
    void ChangeView(Vector3 from, Vector3 towards);
};

}  // namespace platform
