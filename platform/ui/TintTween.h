#pragma once
// Changes the colour of the widget on the object.
#include "platform/ui/PropertyTween.h"

namespace platform {

class TintTween : public PropertyTween {
public:
    Color from = Color::White();
    Color to = Color::White();

    Color Value() const;
    void SetValue(Color c);
    void SetStartToCurrentValue() override { from = Value(); }
    void SetEndToCurrentValue() override { to = Value(); }

    // From the current colour to `color`.
    static TintTween* Begin(SceneObject& object, float duration, Color color);

protected:
    void OnUpdate(float factor, bool isFinished) override;
};

}  // namespace platform
