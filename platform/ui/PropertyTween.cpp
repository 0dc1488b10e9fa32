/*
 * Runs tweeners from a list held by the UI system. Enabling a tweener puts it on that list, and
 * AdvanceAll then steps the active ones: Advance turns elapsed time into a raw factor, Shape bends
 * it and the subclass's OnUpdate applies it. A run played once goes on to Finish, which reports
 * the end; looped and ping-pong runs never reach it.
 */
#include "platform/ui/PropertyTween.h"

#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/ui/UISystem.h"

namespace platform {

namespace {

thread_local PropertyTween* current = nullptr;

// Factors this close to an end count as the end, so that a run ends on the frame its time is up
// whatever the rounding of the frame times.
constexpr double kEndEpsilon = 1e-6;

// Four arcs of one parabola, each ending at 1: at t = 2 / 2.75 the second gives 7.5625 * (0.5 /
// 2.75)^2 + 0.75 = 0.25 + 0.75.
float BounceOut(float t) {
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

}  // namespace

PropertyTween* PropertyTween::Current() {
    return current;
}

void PropertyTween::WhenEnabled() {
    // The flag stays set through disabling, so enabling again adds no second entry that would
    // advance the tweener twice a frame.
    if (registered_) return;
    registered_ = true;
    UISystem::Get().tweeners_.push_back(weak_from_this());
}

void PropertyTween::SetTweenFactor(float factor) {
    factor_ = Clamp01(factor);
}

void PropertyTween::Play(bool forward) {
    forward_ = forward;
    if (!Enabled()) {
        started_ = false;
        SetEnabled(true);
    }
}

void PropertyTween::Toggle() {
    forward_ = factor_ > 0 ? !forward_ : true;
    SetEnabled(true);
}

void PropertyTween::ReturnToStart() {
    started_ = false;
    factor_ = forward_ ? 0 : 1;
    Sample(static_cast<float>(factor_), false);
}

float PropertyTween::Shape(float f) const {
    f = Clamp01(f);
    if (f > 0 && f < 1) {
        switch (method) {
            case Method::Linear:
                break;
            case Method::EaseIn:
                f = 1 - std::cos(0.5f * kPi * f);
                if (steeperCurves) f *= f;
                break;
            case Method::EaseOut:
                f = std::sin(0.5f * kPi * f);
                if (steeperCurves) f = 1 - (1 - f) * (1 - f);
                break;
            case Method::EaseInOut:
                f = 0.5f - 0.5f * std::cos(kPi * f);
                if (steeperCurves) f = f < 0.5f ? 2 * f * f : 1 - 2 * (1 - f) * (1 - f);
                break;
            case Method::BounceIn:
                f = 1 - BounceOut(1 - f);
                break;
            case Method::BounceOut:
                f = BounceOut(f);
                break;
        }
    }
    return animationCurve.IsEmpty() ? f : animationCurve.Evaluate(f);
}

void PropertyTween::Sample(float factor, bool isFinished) {
    OnUpdate(Shape(factor), isFinished);
}

void PropertyTween::Advance() {
    const Time& time = Engine::Require().GetTime();
    double now = ignoreTimeScale ? time.RealtimeSinceStartup() : time.GameTime();
    if (!started_) {
        started_ = true;
        startTime_ = now + std::max(0.0f, delay);
        lastTime_ = now;
    }
    if (now + 1e-9 < startTime_) return;
    // Time inside the delay is not counted: started at 0 with a delay of 0.5, a next frame at 0.6
    // gives a step of 0.1.
    double step = now - std::max(lastTime_, startTime_);
    lastTime_ = now;
    double sign = forward_ ? 1.0 : -1.0;
    if (duration <= 0) {
        factor_ = forward_ ? 1 : 0;
    } else {
        factor_ += sign * step / duration;
    }

    if (style == Style::Loop) {
        // Wraps but keeps the overshoot, so the pace stays even: 1.25 becomes 0.25, and in reverse
        // -0.25 becomes 0.75.
        if (factor_ > 1 || factor_ < 0) factor_ -= std::floor(factor_);
    } else if (style == Style::PingPong) {
        if (factor_ > 1) {
            // Reflects at the end: 1.2 becomes 0.8, now heading back.
            factor_ = 1 - (factor_ - std::floor(factor_));
            forward_ = false;
        } else if (factor_ < 0) {
            factor_ = -factor_;
            factor_ -= std::floor(factor_);
            forward_ = true;
        }
    }

    bool ended = style == Style::Once && (duration <= 0 || (forward_ && factor_ >= 1 - kEndEpsilon) ||
                                          (!forward_ && factor_ <= kEndEpsilon));
    if (ended) {
        factor_ = forward_ ? 1 : 0;
        Sample(static_cast<float>(factor_), true);
        Finish();
    } else {
        Sample(static_cast<float>(factor_), false);
    }
}

void PropertyTween::Finish() {
    // Disabled before the callbacks, so one that calls Play starts a fresh run instead of having
    // it switched off afterwards.
    SetEnabled(false);
    if (current == this) return;
    // Kept and put back at the end, so that a tweener finishing inside another's callback leaves
    // Current right for the outer one.
    PropertyTween* before = current;
    current = this;
    // The cast fixes the type stored in the std::any: a receiver must any_cast to PropertyTween*,
    // not to the subclass.
    EventAction::Execute(onFinished, static_cast<PropertyTween*>(this));
    if (SceneObject* receiver = eventReceiver.Get(); receiver && !callWhenFinished.empty())
        receiver->CallNamed(callWhenFinished, static_cast<PropertyTween*>(this));
    current = before;
}

void PropertyTween::AdvanceAll() {
    UISystem& s = UISystem::Get();
    UISystem::Prune(s.tweeners_);
    // The tweeners there were; one that starts another adds it at the end, for the next frame.
    size_t count = s.tweeners_.size();
    // Goes by index because an update may enable a tweener and grow the vector; the locked pointer
    // keeps the current one alive through its own callbacks.
    for (size_t i = 0; i < count && i < s.tweeners_.size(); ++i) {
        auto c = s.tweeners_[i].lock();
        if (!c || c->IsDestroyed() || !c->IsActiveAndEnabled()) continue;
        static_cast<PropertyTween*>(c.get())->Advance();
    }
}

}  // namespace platform
