#pragma once
// Moves an object's local (or world) position from `from` to `to`.
#include "platform/ui/PropertyTween.h"

namespace platform {

class MoveTween : public PropertyTween {
public:
    Vector3 from;
    Vector3 to;
    bool worldSpace = false;

    Vector3 Value() const;
    void SetValue(Vector3 v);
    void SetStartToCurrentValue() override { from = Value(); }
    void SetEndToCurrentValue() override { to = Value(); }

    // From the current position to `position`.
    static MoveTween* Begin(SceneObject& object, float duration, Vector3 position,
                                bool worldSpace = false);

protected:
    void OnUpdate(float factor, bool isFinished) override;
};

}  // namespace platform
