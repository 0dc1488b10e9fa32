/*
 * Turns an object by blending between two sets of Euler angles, either angle by angle or as
 * quaternions.
 */
#include "platform/ui/TurnTween.h"

namespace platform {

void TurnTween::OnUpdate(float factor, bool) {
    // From 0 to 350 degrees about one axis, the angle-by-angle branch turns through 350, while
    // Slerp goes 10 the other way.
    if (quaternionLerp) {
        SetValue(Quaternion::Slerp(Quaternion::Euler(from), Quaternion::Euler(to), factor));
    } else {
        SetValue(Quaternion::Euler(Vector3::LerpUnclamped(from, to, factor)));
    }
}

TurnTween* TurnTween::Begin(SceneObject& object, float duration, Quaternion rotation) {
    auto* t = PropertyTween::Begin<TurnTween>(object, duration);
    t->from = t->Value().EulerAngles();
    t->to = rotation.EulerAngles();
    if (duration <= 0) {
        t->Sample(1, true);
        t->SetEnabled(false);
    }
    return t;
}

}  // namespace platform
