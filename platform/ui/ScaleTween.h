#pragma once
// Scales an object (its local scale) from `from` to `to`.
#include "platform/ui/PropertyTween.h"

namespace platform {

class ScaleTween : public PropertyTween {
public:
    Vector3 from = Vector3::One();
    Vector3 to = Vector3::One();
    // Lays out the table above the object again on each update.
    bool updateTable = false;

    Vector3 Value() const { return GetTransform().LocalScale(); }
    void SetValue(Vector3 v) { GetTransform().SetLocalScale(v); }
    void SetStartToCurrentValue() override { from = Value(); }
    void SetEndToCurrentValue() override { to = Value(); }

    // From the current scale to `scale`.
    static ScaleTween* Begin(SceneObject& object, float duration, Vector3 scale);

protected:
    void OnUpdate(float factor, bool isFinished) override;
};

}  // namespace platform
