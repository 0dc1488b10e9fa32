#pragma once
// The spinner on the busy overlay: a ring of dots that pulse one after the other in a wave, one wave
// every rotateSpeed seconds. SetupCircle lays the ring out; the spinner's author runs it once when
// making the spinner, nothing calls it at run time.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/tween/Easing.h"

namespace platform {
class WidgetBase;
}

class LoadingAnimation : public platform::Component {
public:
    LoadingAnimation() = default;

    // Template of one dot.
    platform::Handle<platform::WidgetBase> circleMaterial;
    int circleAmount = 12;
    // 0 or less: SetupCircle derives it from the dots' height.
    float loadingRadius = 0;
    float defaultScaleSize = 1;
    float tweenScaleSize = 1.25f;
    // Seconds of one whole pulse: growing, holding and shrinking take half of it each.
    float scaleSpeed = 0.25f;
    platform::Ease scaleEase = platform::Ease::OutExpo;
    // Seconds between waves.
    float rotateSpeed = 1;
    // The dots in ring order.
    std::vector<platform::Handle<platform::WidgetBase>> circleList;
    static constexpr auto CopyMembers() {
        return platform::CopyRemapped(&LoadingAnimation::circleMaterial, &LoadingAnimation::circleList);
    }
    // Seconds since the last wave.
    float animateTimer = 0;

    void SetupCircle();
    // Starts one wave over the dots.
    void Animate();

protected:
    void WhenEnabled() override;
    void Update() override;

private:
    void UpdateCircles(const std::vector<platform::WidgetBase*>& found);
    void PlaceCircles();

    bool warnedFewDots_ = false;
};
