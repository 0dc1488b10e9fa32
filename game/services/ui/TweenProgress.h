#pragma once
// Tweeners of a bar's value: TweenProgress moves a progress bar, TweenUISlider a slider, from the value
// they show to `to`, the factor held to 0..1.
//
//   TweenProgress::Begin(expBar, 0.8f, 0.75f);   // the tweener sits on the bar's object
#include "platform/engine/Handle.h"
#include "platform/ui/ValueBar.h"
#include "platform/ui/DragSlider.h"
#include "platform/ui/PropertyTween.h"

class TweenProgress : public platform::PropertyTween {
public:
    float from = 0;
    float to = 0;
    platform::Handle<platform::ValueBar> progressBar;
    static constexpr auto CopyMembers() {
        return std::tuple_cat(PropertyTween::CopyMembers(), platform::CopyRemapped(&TweenProgress::progressBar));
    }

    static TweenProgress* Begin(platform::ValueBar& bar, float duration, float to);

protected:
    void OnUpdate(float factor, bool isFinished) override;
};

class TweenUISlider : public platform::PropertyTween {
public:
    platform::Handle<platform::DragSlider> CurrentUISlider;
    float from = 0;
    float to = 1;
    static constexpr auto CopyMembers() {
        return std::tuple_cat(PropertyTween::CopyMembers(),
                              platform::CopyRemapped(&TweenUISlider::CurrentUISlider));
    }

    float number() const;
    void SetNumber(float value);

    // From the value of the object's slider to `newNumber`.
    static TweenUISlider* Begin(platform::SceneObject& object, float duration, float newNumber);

protected:
    void OnUpdate(float factor, bool isFinished) override;
};
