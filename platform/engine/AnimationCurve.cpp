/*
 * Evaluates a curve by bringing the time into the key range, finding the two keys around it and
 * blending their values and tangents. The constructor and AddKey keep the keys sorted by time,
 * which the binary search in Evaluate depends on.
 */
#include "platform/engine/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace platform {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
    std::stable_sort(keys_.begin(), keys_.end(),
                     [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

// Both inner tangents get the segment's slope, so Evaluate takes its straight-line branch: from
// (0, 0) to (1, 10) the slope is 10 and time 0.25 gives 2.5. Equal times get slope 0 to avoid
// dividing by zero.
AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    float slope = t1 == t0 ? 0.0f : (v1 - v0) / (t1 - t0);
    return AnimationCurve({{t0, v0, 0, slope}, {t1, v1, slope, 0}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
    return AnimationCurve({{t0, value, 0, 0}, {t1, value, 0, 0}});
}

// A key whose time is already present goes after the existing ones, the same order the
// constructor's stable sort gives.
int AnimationCurve::AddKey(Keyframe key) {
    auto at = std::upper_bound(keys_.begin(), keys_.end(), key.time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    int index = static_cast<int>(at - keys_.begin());
    keys_.insert(at, key);
    return index;
}

void AnimationCurve::RemoveKey(int index) {
    if (index < 0 || index >= Length()) return;
    keys_.erase(keys_.begin() + index);
}

namespace {

// Brings t into [start, end] by the wrap mode of the side it fell off.
float Wrap(float t, float start, float end, CurveWrapMode mode) {
    float length = end - start;
    if (length <= 0 || mode == CurveWrapMode::Clamp) return std::clamp(t, start, end);
    // u counts curve lengths from the start, and floor rounds down, so times before the start work
    // too: on 0..1, time -0.25 loops to 0.75. For PingPong its cycle is -0.25 + 2 = 1.75, mirrored
    // to 0.25.
    float u = (t - start) / length;
    if (mode == CurveWrapMode::Loop) return start + (u - std::floor(u)) * length;
    float cycle = u - 2.0f * std::floor(u / 2.0f);  // 0..2
    return start + (cycle <= 1.0f ? cycle : 2.0f - cycle) * length;
}

}  // namespace

float AnimationCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0;
    if (keys_.size() == 1) return keys_.front().value;
    float start = keys_.front().time, end = keys_.back().time;
    if (time < start) time = Wrap(time, start, end, preWrapMode);
    if (time > end) time = Wrap(time, start, end, postWrapMode);
    // Both ends return the key's value without rounding. For a time strictly between them the
    // search finds a key that is neither the first nor past the last, so next and next - 1 both
    // exist.
    if (time <= start) return keys_.front().value;
    if (time >= end) return keys_.back().value;

    auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& b = *next;
    const Keyframe& a = *(next - 1);
    float dt = b.time - a.time;
    if (dt <= 0) return b.value;
    // Must come before the cubic form, where an infinite tangent would give infinity or NaN.
    if (std::isinf(a.outTangent) || std::isinf(b.inTangent)) return a.value;
    float s = (time - a.time) / dt;
    // A straight segment (both tangents its slope) is the line itself: the cubic form would round it
    // off (0.7 on the line from 0 to 1 comes out 0.69999993).
    const float slope = (b.value - a.value) / dt;
    if (a.outTangent == slope && b.inTangent == slope) return a.value + s * (b.value - a.value);
    // The tangents are scaled by dt because they are slopes per unit of time while s runs from 0
    // to 1. For EaseInOut from 0 to 1 only h01 counts: at s = 0.1 it is -0.002 + 0.03 = 0.028.
    float s2 = s * s, s3 = s2 * s;
    float h00 = 2 * s3 - 3 * s2 + 1;
    float h10 = s3 - 2 * s2 + s;
    float h01 = -2 * s3 + 3 * s2;
    float h11 = s3 - s2;
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

}  // namespace platform
