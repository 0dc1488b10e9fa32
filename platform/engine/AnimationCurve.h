#pragma once
// A curve of keyframes with tangents, evaluated by cubic Hermite interpolation between keys. Tweeners
// shape their factor with one; animation uses the same form for its curves.
#include <vector>

namespace platform {

struct Keyframe {
    float time = 0;
    float value = 0;
    // Slopes (value per unit of time) on either side of the key; an infinite slope holds the value
    // until the next key.
    float inTangent = 0;
    float outTangent = 0;
};

enum class CurveWrapMode { Clamp, Loop, PingPong };

class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // A straight line from (t0, v0) to (t1, v1).
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    // Flat at both ends: starts and ends slowly.
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
    static AnimationCurve Constant(float t0, float t1, float value);

    // 0 for an empty curve; the value of the only key for a curve of one key.
    float Evaluate(float time) const;

    // Keeps the keys ordered by time; answers the new key's index.
    int AddKey(Keyframe key);
    int AddKey(float time, float value) { return AddKey(Keyframe{time, value, 0, 0}); }
    void RemoveKey(int index);
    const std::vector<Keyframe>& Keys() const { return keys_; }
    int Length() const { return static_cast<int>(keys_.size()); }
    bool IsEmpty() const { return keys_.empty(); }

    CurveWrapMode preWrapMode = CurveWrapMode::Clamp;
    CurveWrapMode postWrapMode = CurveWrapMode::Clamp;

private:
    std::vector<Keyframe> keys_;
};

}  // namespace platform
