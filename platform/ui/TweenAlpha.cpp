/*
 * Blends the alpha of whichever rectangle Target finds on the object. Without a widget or panel,
 * Value answers 1 and SetValue does nothing.
 */
#include "platform/ui/TweenAlpha.h"

#include "platform/ui/UIPanel.h"
#include "platform/ui/UIWidget.h"

namespace platform {

UIRect* TweenAlpha::Target() const {
    if (auto* w = Object().GetComponent<UIWidget>()) return w;
    return Object().GetComponent<UIPanel>();
}

float TweenAlpha::Value() const {
    UIRect* r = Target();
    return r ? r->Alpha() : 1.0f;
}

void TweenAlpha::SetValue(float alpha) {
    if (UIRect* r = Target()) r->SetAlpha(alpha);
}

void TweenAlpha::OnUpdate(float factor, bool) {
    SetValue(LerpUnclamped(from, to, factor));
}

TweenAlpha* TweenAlpha::Begin(SceneObject& object, float duration, float alpha, float delay) {
    auto* t = UITweener::Begin<TweenAlpha>(object, duration, delay);
    // The fade starts from the alpha at this moment, so it must be read before sampling changes
    // it.
    t->from = t->Value();
    t->to = alpha;
    // With no time to run, the tween is sampled at its end and switched off.
    if (duration <= 0) {
        t->Sample(1, true);
        t->SetEnabled(false);
    }
    return t;
}

}  // namespace platform
