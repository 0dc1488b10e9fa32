/*
 * Blends a widget's colour between two end colours, channel by channel, alpha included. On an
 * object without a widget, reading gives white and writing does nothing.
 */
#include "platform/ui/TintTween.h"

#include "platform/ui/WidgetBase.h"

namespace platform {

Color TintTween::Value() const {
    auto* w = Object().GetComponent<WidgetBase>();
    return w ? w->GetColor() : Color::White();
}

void TintTween::SetValue(Color c) {
    if (auto* w = Object().GetComponent<WidgetBase>()) w->SetColor(c);
}

void TintTween::OnUpdate(float f, bool) {
    // Unclamped, so a factor outside 0..1 carries the colour past its ends.
    SetValue({LerpUnclamped(from.r, to.r, f), LerpUnclamped(from.g, to.g, f), LerpUnclamped(from.b, to.b, f),
              LerpUnclamped(from.a, to.a, f)});
}

TintTween* TintTween::Begin(SceneObject& object, float duration, Color color) {
    auto* t = PropertyTween::Begin<TintTween>(object, duration);
    // Read before any sampling, which would overwrite the current colour.
    t->from = t->Value();
    t->to = color;
    if (duration <= 0) {
        t->Sample(1, true);
        t->SetEnabled(false);
    }
    return t;
}

}  // namespace platform
