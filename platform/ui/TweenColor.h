#pragma once
// Changes the colour of the widget on the object.
#include "platform/ui/UITweener.h"

namespace platform {

class TweenColor : public UITweener {
public:
    Color from = Color::White();
    Color to = Color::White();

    Color Value() const;
    void SetValue(Color c);
    void SetStartToCurrentValue() override { from = Value(); }
    void SetEndToCurrentValue() override { to = Value(); }

    // From the current colour to `color`.
    static TweenColor* Begin(SceneObject& object, float duration, Color color);

protected:
    void OnUpdate(float factor, bool isFinished) override;
};

}  // namespace platform
