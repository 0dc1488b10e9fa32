/*
 * Drives an alpha through the tween base: each update blends between the two ends by the shaped
 * factor, and an object without a target reads as 1 and ignores writes.
 */
#include "platform/ui/FadeTween.h"

#include "platform/ui/WidgetPanel.h"
#include "platform/ui/WidgetBase.h"

namespace platform {

DrawnRect* FadeTween::Target() const {
    if (auto* w = Object().GetComponent<WidgetBase>()) return w;
    return Object().GetComponent<WidgetPanel>();
}

float FadeTween::Value() const {
    DrawnRect* r = Target();
    return r ? r->Alpha() : 1.0f;
}

void FadeTween::SetValue(float alpha) {
    if (DrawnRect* r = Target()) r->SetAlpha(alpha);
}

void FadeTween::OnUpdate(float factor, bool) {
    SetValue(LerpUnclamped(from, to, factor));
}

FadeTween* FadeTween::Begin(SceneObject& object, float duration, float alpha, float delay) {
    auto* t = PropertyTween::Begin<FadeTween>(object, duration, delay);
    t->from = t->Value();
    t->to = alpha;
    if (duration <= 0) {
        // Shows the end alpha at once, whatever the delay; Sample only updates, so finish
        // delegates don't run here.
        t->Sample(1, true);
        t->SetEnabled(false);
    }
    return t;
}

}  // namespace platform
