#pragma once
// Fades the alpha of the widget or panel on the object (the widget when it has both).
#include "platform/ui/UITweener.h"

namespace platform {

class UIRect;

class TweenAlpha : public UITweener {
public:
    float from = 1;
    float to = 1;

    float Value() const;
    void SetValue(float alpha);
    void SetStartToCurrentValue() override { from = Value(); }
    void SetEndToCurrentValue() override { to = Value(); }

    // From the current alpha to `alpha`.
    static TweenAlpha* Begin(SceneObject& object, float duration, float alpha, float delay = 0);

protected:
    void OnUpdate(float factor, bool isFinished) override;

private:
    UIRect* Target() const;
};

}  // namespace platform
