/*
 * Moves a progress bar or a slider from its current value to a target. Begin keeps a handle to the
 * control and reads the start from it; updates write through that handle and do nothing once the
 * control is gone.
 */
#include "game/services/ui/TweenProgress.h"

#include "game/services/ui/TweenHelpers.h"
#include "platform/engine/SceneObject.h"

TweenProgress* TweenProgress::Begin(platform::ValueBar& bar, float duration, float to) {
    auto* t = PropertyTween::Begin<TweenProgress>(bar.Object(), duration);
    t->progressBar = bar.HandleOf<platform::ValueBar>();
    // Must be read before FinishIfInstant, which may already write the target to the bar.
    t->from = bar.Value();
    t->to = to;
    return FinishIfInstant(t, duration);
}

void TweenProgress::OnUpdate(float factor, bool) {
    if (platform::ValueBar* bar = progressBar.Get()) bar->SetValue(platform::Lerp(from, to, factor));
}

float TweenUISlider::number() const {
    platform::DragSlider* slider = CurrentUISlider.Get();
    return slider ? slider->Value() : 0;
}

void TweenUISlider::SetNumber(float value) {
    if (platform::DragSlider* slider = CurrentUISlider.Get()) slider->SetValue(value);
}

TweenUISlider* TweenUISlider::Begin(platform::SceneObject& object, float duration, float newNumber) {
    auto* t = PropertyTween::Begin<TweenUISlider>(object, duration);
    auto* slider = object.GetComponent<platform::DragSlider>();
    t->CurrentUISlider =
        slider ? slider->HandleOf<platform::DragSlider>() : platform::Handle<platform::DragSlider>();
    // Reads through the handle set just above, so an object without a slider starts from 0.
    t->from = t->number();
    t->to = newNumber;
    return FinishIfInstant(t, duration);
}

void TweenUISlider::OnUpdate(float factor, bool) {
    SetNumber(platform::Lerp(from, to, factor));
}
