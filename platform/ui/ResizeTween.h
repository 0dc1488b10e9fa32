#pragma once
// Resizes the widget on the object: (width, height) from `from` to `to`.
#include "platform/ui/PropertyTween.h"

namespace platform {

class ResizeTween : public PropertyTween {
public:
    Vector2 from{100, 100};
    Vector2 to{100, 100};
    // Lays out the table above the object again on each update.
    bool updateTable = false;

    Vector2 Value() const;
    void SetValue(Vector2 size);
    void SetStartToCurrentValue() override { from = Value(); }
    void SetEndToCurrentValue() override { to = Value(); }

    // From the current size to `size`.
    static ResizeTween* Begin(SceneObject& object, float duration, Vector2 size);

protected:
    void OnUpdate(float factor, bool isFinished) override;
};

}  // namespace platform
