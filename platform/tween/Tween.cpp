#include "platform/tween/Tween.h"

namespace platform {

namespace {
// Frame times are floats summed in double; a run that ends within this of its length has ended, so that
// nine frames of 1/60 s finish a 0.15 s tween.
constexpr double kTimeEpsilon = 1e-5;
}  // namespace

void Tween::RunOnce(std::function<void()>& callback) {
    if (!callback) return;
    auto fn = std::move(callback);
    callback = nullptr;
    fn();
}

bool Tween::EnsureBegun() {
    if (started_) return true;
    started_ = true;
    Begin();
    if (!IsActive()) return false;
    RunOnce(onStart_);
    return IsActive();
}

void Tween::GoTo(double elapsed) {
    if (!IsActive()) return;
    if (TargetGone()) {
        Stop();
        return;
    }
    elapsed_ = elapsed;
    if (!started_) {
        if (elapsed < delay_ - kTimeEpsilon) return;
        if (!EnsureBegun()) return;
    }
    double local = elapsed - delay_;
    if (local < 0) local = 0;
    double length = Length();
    bool atEnd = local >= length - kTimeEpsilon;
    Render(atEnd ? length : local, atEnd);
    if (!IsActive()) return;
    if (onUpdate_) {
        auto fn = onUpdate_;  // may replace itself
        fn();
        if (!IsActive()) return;
    }
    if (atEnd) Finish();
}

void Tween::Kill(bool complete) {
    if (!IsActive()) return;
    if (!complete || TargetGone()) {
        Stop();
        return;
    }
    if (!EnsureBegun()) return;
    Render(Length(), true);
    if (!IsActive()) return;
    Finish();
}

void Tween::Finish() {
    state_ = State::Completed;
    onUpdate_ = nullptr;
    onStart_ = nullptr;
    Release();
    RunOnce(onComplete_);
    RunOnce(onKill_);
}

void Tween::Stop() {
    state_ = State::Killed;
    onUpdate_ = nullptr;
    onStart_ = nullptr;
    onComplete_ = nullptr;
    Release();
    RunOnce(onKill_);
}

}  // namespace platform
