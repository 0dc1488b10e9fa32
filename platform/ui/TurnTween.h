#pragma once
// Turns an object's local rotation from the Euler angles `from` to `to`: angle by angle, or along the
// shortest way between the two rotations with quaternionLerp.
#include "platform/ui/PropertyTween.h"

namespace platform {

class TurnTween : public PropertyTween {
public:
    Vector3 from;
    Vector3 to;
    bool quaternionLerp = false;

    Quaternion Value() const { return GetTransform().LocalRotation(); }
    void SetValue(Quaternion q) { GetTransform().SetLocalRotation(q); }
    void SetStartToCurrentValue() override { from = Value().EulerAngles(); }
    void SetEndToCurrentValue() override { to = Value().EulerAngles(); }

    // From the current rotation to `rotation`.
    static TurnTween* Begin(SceneObject& object, float duration, Quaternion rotation);

protected:
    void OnUpdate(float factor, bool isFinished) override;
};

}  // namespace platform
