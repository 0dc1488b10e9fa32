#include "game/services/ui/TweenProgress.h"

#include "game/services/ui/TweenHelpers.h"
#include "platform/engine/SceneObject.h"

TweenProgress* TweenProgress::Begin(platform::UIProgressBar& bar, float duration, float to) {
    auto* t = UITweener::Begin<TweenProgress>(bar.Object(), duration);
    t->progressBar = bar.HandleOf<platform::UIProgressBar>();
    t->from = bar.Value();
    t->to = to;
    return FinishIfInstant(t, duration);
}

void TweenProgress::OnUpdate(float factor, bool) {
    if (platform::UIProgressBar* bar = progressBar.Get()) bar->SetValue(platform::Lerp(from, to, factor));
}

float TweenUISlider::number() const {
    platform::UISlider* slider = CurrentUISlider.Get();
    return slider ? slider->Value() : 0;
}

void TweenUISlider::SetNumber(float value) {
    if (platform::UISlider* slider = CurrentUISlider.Get()) slider->SetValue(value);
}

TweenUISlider* TweenUISlider::Begin(platform::SceneObject& object, float duration, float newNumber) {
    auto* t = UITweener::Begin<TweenUISlider>(object, duration);
    auto* slider = object.GetComponent<platform::UISlider>();
    t->CurrentUISlider =
        slider ? slider->HandleOf<platform::UISlider>() : platform::Handle<platform::UISlider>();
    t->from = t->number();
    t->to = newNumber;
    return FinishIfInstant(t, duration);
}

void TweenUISlider::OnUpdate(float factor, bool) {
    SetNumber(platform::Lerp(from, to, factor));
}
