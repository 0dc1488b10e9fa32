/*
 * Moves a widget's colour from one end colour to the other, with red, green, blue and alpha
 * blended separately. With no widget on the object, reads answer white and writes are dropped.
 */
#include "platform/ui/TweenColor.h"

#include "platform/ui/UIWidget.h"

namespace platform {

Color TweenColor::Value() const {
    auto* w = Object().GetComponent<UIWidget>();
    return w ? w->GetColor() : Color::White();
}

void TweenColor::SetValue(Color c) {
    if (auto* w = Object().GetComponent<UIWidget>()) w->SetColor(c);
}

void TweenColor::OnUpdate(float f, bool) {
    SetValue({LerpUnclamped(from.r, to.r, f), LerpUnclamped(from.g, to.g, f), LerpUnclamped(from.b, to.b, f),
              LerpUnclamped(from.a, to.a, f)});
}

TweenColor* TweenColor::Begin(SceneObject& object, float duration, Color color) {
    auto* t = UITweener::Begin<TweenColor>(object, duration);
    // Starting from the colour shown now avoids a jump when the tween begins.
    t->from = t->Value();
    t->to = color;
    if (duration <= 0) {
        t->Sample(1, true);
        t->SetEnabled(false);
    }
    return t;
}

}  // namespace platform
