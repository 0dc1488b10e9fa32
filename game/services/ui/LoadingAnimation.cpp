/*
 * Plays a repeating wave of scale pulses over a ring of dots and, on a separate path, builds that
 * ring. Update gathers frame time and, once rotateSpeed is reached, has Animate queue one tween
 * sequence per living dot; the TweenManager runs them from there. SetupCircle mends the settings,
 * fills circleList and then places the dots. Both paths share circleList, whose order decides a
 * dot's angle as well as its delay.
 */
#include "game/services/ui/LoadingAnimation.h"

#include <cmath>
#include <string>

#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/tween/TweenManager.h"
#include "platform/ui/WidgetBase.h"

using platform::WidgetBase;
using platform::Vector3;

void LoadingAnimation::WhenEnabled() {
    // The first wave starts on the first frame.
    animateTimer = rotateSpeed;
}

void LoadingAnimation::Update() {
    animateTimer += platform::Engine::Require().GetTime().DeltaTime();
    if (animateTimer >= rotateSpeed) {
        // The time beyond rotateSpeed is dropped, so waves lie a whole number of frames apart,
        // never closer than rotateSpeed.
        animateTimer = 0;
        Animate();
    }
}

void LoadingAnimation::Animate() {
    int n = static_cast<int>(circleList.size());
    // Thirds of the ring pulse together; halves round to even. Below two dots there is no third, and
    // the one dot starts at once.
    int group = static_cast<int>(std::nearbyint(n / 3.0));
    if (group == 0 && n > 0 && !warnedFewDots_) {
        warnedFewDots_ = true;
        platform::Log::Warning("LoadingAnimation: fewer than two dots; the wave has no delays");
    }
    auto& tweens = platform::TweenManager::Of(platform::Engine::Require());
    float half = scaleSpeed / 2;
    for (int i = 0; i < n; ++i) {
        WidgetBase* dot = circleList[i].Get();
        // A destroyed dot is skipped but keeps its index, so the delays of the others do not
        // shift.
        if (!dot) continue;
        platform::SceneObject& object = dot->Object();
        // The cast keeps the fraction: with 12 dots group is 4, and at scaleSpeed 0.25 dot 5 waits
        // 5 / 4 * 0.25 = 0.3125 s.
        float delay = group > 0 ? static_cast<float>(i) / group * scaleSpeed : 0;
        auto grow = tweens.LocalScaleTo(object, Vector3::One() * tweenScaleSize, half);
        grow->SetEase(scaleEase);
        auto shrink = tweens.LocalScaleTo(object, Vector3::One() * defaultScaleSize, half);
        shrink->SetEase(scaleEase);
        auto pulse = tweens.NewSequence();
        pulse->SetTarget(object);
        pulse->AppendInterval(delay).Append(grow).AppendInterval(half).Append(shrink);
    }
}

void LoadingAnimation::SetupCircle() {
    std::vector<WidgetBase*> found = Object().GetComponentsInChildren<WidgetBase>(true);
    if (found.empty()) {
        platform::Log::Warning("\"ballSprite\" cannot be empty!");
        return;
    }
    // Both refusals come before any setting is touched, so a refused call changes nothing.
    if (!circleMaterial) {
        platform::Log::Warning("\"circleMaterial\" cannot be null.");
        return;
    }
    if (loadingRadius <= 0) loadingRadius = 3.0f * static_cast<float>(found.front()->Height());
    if (rotateSpeed <= 0) rotateSpeed = 1;
    // Must follow the line above, since it builds on the mended rotateSpeed: 0 becomes 1, which
    // gives 0.25 here.
    if (scaleSpeed <= 0) scaleSpeed = rotateSpeed * 0.25f;
    // Keeps the pulse growing: a default of 2 against 1.25 raises the peak to 2.5.
    if (defaultScaleSize >= tweenScaleSize) tweenScaleSize = defaultScaleSize + 0.5f;
    UpdateCircles(found);
    PlaceCircles();
}

void LoadingAnimation::UpdateCircles(const std::vector<WidgetBase*>& found) {
    // Dead handles go first, so the count covers living dots and the trimming below can
    // dereference each one.
    std::erase_if(circleList, [](const platform::Handle<WidgetBase>& dot) { return !dot; });
    int count = static_cast<int>(circleList.size());
    if (count > circleAmount) {
        int surplus = count - circleAmount;
        for (int i = 0; i < surplus; ++i) {
            platform::SceneObject& object = circleList[i]->Object();
            object.SetActive(false);  // gone from the ring now, destroyed at the end of the frame
            platform::Scenes().Destroy(&object);
        }
        circleList.erase(circleList.begin(), circleList.begin() + surplus);
        return;
    }
    // The list is rebuilt even when the count already fits: found widgets come first, then clones.
    // Three found and five wanted makes two clones.
    circleList.clear();
    for (int i = 0; i < circleAmount; ++i) {
        WidgetBase* dot = nullptr;
        if (i < static_cast<int>(found.size())) {
            dot = found[i];
        } else {
            platform::SceneObject* copy = platform::Scenes().CloneObject(circleMaterial->Object(), &Object());
            dot = copy->GetComponent<WidgetBase>();
        }
        dot->Object().SetName(std::to_string(i + 1));
        dot->GetTransform().SetLocalScale(Vector3::One() * defaultScaleSize);
        circleList.push_back(dot->HandleOf<WidgetBase>());
    }
}

void LoadingAnimation::PlaceCircles() {
    int n = static_cast<int>(circleList.size());
    for (int i = 0; i < n; ++i) {
        // Five dots stand 72 degrees apart, the first on the positive x axis. An empty ring never
        // reaches the division.
        float angle = 360.0f / n * i * platform::kDeg2Rad;
        circleList[i]->GetTransform().SetLocalPosition(
            {loadingRadius * std::cos(angle), loadingRadius * std::sin(angle), 0});
    }
}
