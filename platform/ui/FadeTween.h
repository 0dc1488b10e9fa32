#pragma once
// Fades the alpha of the widget or panel on the object (the widget when it has both).
#include "platform/ui/PropertyTween.h"

namespace platform {

class DrawnRect;

class FadeTween : public PropertyTween {
public:
    float from = 1;
    float to = 1;

    float Value() const;
    void SetValue(float alpha);
    void SetStartToCurrentValue() override { from = Value(); }
    void SetEndToCurrentValue() override { to = Value(); }

    // From the current alpha to `alpha`.
    static FadeTween* Begin(SceneObject& object, float duration, float alpha, float delay = 0);

protected:
    void OnUpdate(float factor, bool isFinished) override;

private:
    DrawnRect* Target() const;
};

}  // namespace platform
