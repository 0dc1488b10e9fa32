/*
 * Turns a tween's local time into a value and hands it to a setter. Starting fixes both ends once;
 * each step then finds the position within the current loop, eases it and mixes the two ends. The
 * getter and setter are outside code that may stop the tween while they run, so both calls are
 * bracketed by a flag that puts off their release.
 */
#include "platform/tween/ValueTween.h"

#include <cmath>
#include <limits>

#include "platform/core/Log.h"

namespace platform {

namespace {

float Mix(float a, float b, float f) {
    return a + (b - a) * f;
}
Vector2 Mix(Vector2 a, Vector2 b, float f) {
    return {Mix(a.x, b.x, f), Mix(a.y, b.y, f)};
}
Vector3 Mix(Vector3 a, Vector3 b, float f) {
    return {Mix(a.x, b.x, f), Mix(a.y, b.y, f), Mix(a.z, b.z, f)};
}
Color Mix(Color a, Color b, float f) {
    return {Mix(a.r, b.r, f), Mix(a.g, b.g, f), Mix(a.b, b.b, f), Mix(a.a, b.a, f)};
}

float Add(float a, float b) {
    return a + b;
}
Vector2 Add(Vector2 a, Vector2 b) {
    return a + b;
}
Vector3 Add(Vector3 a, Vector3 b) {
    return a + b;
}
Color Add(Color a, Color b) {
    return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
}

// The ends are returned as they are: start + (end - start) * 1 can miss end by a rounding step.
template <typename T>
T Interpolate(const T& start, const T& end, float factor) {
    if (factor == 0) return start;
    if (factor == 1) return end;
    return Mix(start, end, factor);
}

}  // namespace

// Written as a test for > 0, so that a NaN duration becomes 0 too.
template <typename T>
ValueTween<T>::ValueTween(TweenGetter<T> getter, TweenSetter<T> setter, T end, float duration)
    : getter_(std::move(getter)),
      setter_(std::move(setter)),
      end_(end),
      duration_(duration > 0 ? duration : 0) {}

template <typename T>
double ValueTween<T>::Length() const {
    // Tested before the loops, so an endless tween of zero duration has length 0, not infinity.
    if (duration_ <= 0) return 0;
    if (loops_ < 0) return std::numeric_limits<double>::infinity();
    return duration_ * loops_;
}

template <typename T>
void ValueTween<T>::Begin() {
    // A From value makes the getter unnecessary. Calling an empty std::function would throw.
    if (!setter_ || (!getter_ && !from_)) {
        Log::Warning("A tween without a getter or setter was dropped");
        this->Kill();
        return;
    }
    if (from_) {
        start_ = *from_;
    } else {
        calling_ = true;
        start_ = getter_();
        calling_ = false;
        if (releasePending_) Release();
    }
    endAbsolute_ = relative_ ? Add(start_, end_) : end_;
}

template <typename T>
void ValueTween<T>::Render(double local, bool atEnd) {
    // Position 1 also serves a zero duration, where dividing would fail.
    double position = 1;
    // The end is not worked out from the time: after two loops of 0.5 s, floor(1 / 0.5) = 2 would
    // give the start of a third loop.
    if (atEnd) {
        // An even number of yoyo loops comes back to the start.
        if (loopType_ == LoopType::Yoyo && loops_ > 0 && loops_ % 2 == 0 && duration_ > 0) position = 0;
    } else if (duration_ > 0) {
        // With a duration of 0.5, a time of 0.625 is loop 1 at position 0.25, or 0.75 when a yoyo
        // runs back. Mirroring comes before easing, so the curve is retraced too.
        double loop = std::floor(local / duration_);
        position = (local - loop * duration_) / duration_;
        if (loopType_ == LoopType::Yoyo && std::fmod(loop, 2.0) == 1.0) position = 1 - position;
    }
    // The setter may already have been released, for instance during the getter's call.
    if (!setter_) return;
    calling_ = true;
    setter_(Interpolate(start_, endAbsolute_, EaseFactor(ease_, static_cast<float>(position))));
    calling_ = false;
    if (releasePending_) Release();
}

template <typename T>
void ValueTween<T>::Release() {
    // What the getter and setter hold (often the target) is dropped as soon as the tween stops.
    if (calling_) {
        // Clearing a std::function while it runs would destroy its captures under it.
        releasePending_ = true;
        return;
    }
    getter_ = nullptr;
    setter_ = nullptr;
}

// The template bodies live here, so another value type needs its own line here to link.
template class ValueTween<float>;
template class ValueTween<Vector2>;
template class ValueTween<Vector3>;
template class ValueTween<Color>;

}  // namespace platform
