/*
 * Implements stateless float and vector helpers; what must last between calls, such as a damping
 * velocity, belongs to the caller. The angle functions go through DeltaAngle, itself built on
 * Repeat, and then reuse the plain versions, so their results may run past 360. The vector
 * SmoothDamp limits the whole vector first and then damps each axis with the scalar one.
 * PerlinNoise hashes the four corners of a grid cell through the permutation table and blends
 * their gradients.
 */
#include "platform/engine/FloatMath.h"

#include <array>
#include <cmath>
#include <limits>

namespace platform {

namespace {

constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The reference permutation of gradient noise, repeated once so that lookups need no wrap.
constexpr std::array<uint8_t, 256> kPermutation{
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,
    69,  142, 8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,
    94,  252, 219, 203, 117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136,
    171, 168, 68,  175, 74,  165, 71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122,
    60,  211, 133, 230, 220, 105, 92,  41,  55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161,
    1,   216, 80,  73,  209, 76,  132, 187, 208, 89,  18,  169, 200, 196, 135, 130, 116, 188, 159, 86,
    164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250, 124, 123, 5,   202, 38,  147, 118, 126,
    255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189, 28,  42,  223, 183, 170, 213,
    119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,   129, 22,  39,  253,
    19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,  242, 193,
    238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,
    222, 114, 67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180};

// The mask wraps any index into the 256 entries. PerlinNoise needs this, as its sums reach 255 +
// 255 + 1 = 511.
int Perm(int i) {
    return kPermutation[static_cast<size_t>(i & 255)];
}

// Runs from 0 to 1 with slope and curvature zero at both ends, so neighbouring noise cells join
// without a crease.
float Fade(float t) {
    return t * t * t * (t * (t * 6 - 15) + 10);
}

// One of eight gradient directions in the plane, dotted with (x, y).
float Gradient(int hash, float x, float y) {
    // The low three bits of the hash pick the direction.
    switch (hash & 7) {
        case 0:
            return x + y;
        case 1:
            return -x + y;
        case 2:
            return x - y;
        case 3:
            return -x - y;
        case 4:
            return x;
        case 5:
            return -x;
        case 6:
            return y;
        default:
            return -y;
    }
}

}  // namespace

float FloatMath::Repeat(float t, float length) {
    // Written as a negation so that a NaN length also gives 0.
    if (!(length > 0)) return 0;
    // floor rounds down for negatives too: -30 with length 360 gives -30 + 360 = 330. The clamp
    // catches rounding, and the result can equal length when t is a tiny negative number.
    return Clamp(t - std::floor(t / length) * length, 0, length);
}

float FloatMath::PingPong(float t, float length) {
    // One full swing is twice the length: 3 with length 2 stays 3 in the 4-long period, and 2 - |3
    // - 2| gives 1.
    t = Repeat(t, length * 2);
    return length - std::fabs(t - length);
}

float FloatMath::DeltaAngle(float current, float target) {
    float delta = Repeat(target - current, 360);
    // From 10 to 350 the wrapped difference is 340, which becomes -20. Exactly 180 is kept, so
    // half a turn counts as positive.
    return delta > 180 ? delta - 360 : delta;
}

float FloatMath::MoveTowards(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

float FloatMath::MoveTowardsAngle(float current, float target, float maxDelta) {
    float delta = DeltaAngle(current, target);
    // Within reach the target is returned as given, not unwrapped: from 350 to 10 a step of 5
    // gives 355, while a step of 30 gives 10 and not 370.
    if (-maxDelta < delta && delta < maxDelta) return target;
    return MoveTowards(current, current + delta, maxDelta);
}

Vector3 FloatMath::MoveTowards(Vector3 current, Vector3 target, float maxDistance) {
    const Vector3 delta = target - current;
    const float distance = delta.Magnitude();
    // The zero test matters for a negative maxDistance, which would otherwise lead to a division
    // by zero when both points coincide.
    if (distance <= maxDistance || distance == 0) return target;
    return current + delta / distance * maxDistance;
}

Vector3 FloatMath::RotateTowards(Vector3 current, Vector3 target, float maxRadians, float maxMagnitudeDelta) {
    const float fromLength = current.Magnitude();
    const float toLength = target.Magnitude();
    // A near-zero vector has no usable direction, and dividing by its length would blow up.
    if (fromLength < 1e-6f || toLength < 1e-6f) return MoveTowards(current, target, maxMagnitudeDelta);
    const Vector3 from = current / fromLength;
    const Vector3 to = target / toLength;
    // Rounding can push the dot product of two unit vectors slightly beyond 1, where acos gives
    // NaN.
    const float angle = std::acos(Clamp(Vector3::Dot(from, to), -1, 1));
    const float length = MoveTowards(fromLength, toLength, maxMagnitudeDelta);
    if (angle <= maxRadians) return to * length;
    // Its length is the sine of the angle, so it vanishes for opposite directions and gives no
    // axis to turn about.
    Vector3 axis = Vector3::Cross(from, to);
    if (axis.SqrMagnitude() < 1e-12f) {
        // Opposite directions: any axis across from will do; take one that is never parallel to it.
        axis = Vector3::Cross(from, std::fabs(from.y) < 0.99f ? Vector3::Up() : Vector3::Right());
    }
    axis = axis.Normalized();
    // Rodrigues: from turned about axis, which is perpendicular to it, by maxRadians.
    const Vector3 turned = from * std::cos(maxRadians) + Vector3::Cross(axis, from) * std::sin(maxRadians);
    // Normalized again to drop rounding error, so that the length is exactly the one moved above.
    return turned.Normalized() * length;
}

float FloatMath::LerpAngle(float a, float b, float t) {
    // The result is not wrapped: halfway from 350 to 10 is 360.
    return a + DeltaAngle(a, b) * Clamp01(t);
}

float FloatMath::InverseLerp(float a, float b, float value) {
    // Equal ends give 0 instead of dividing by zero. Reversed ends work: 3 between 4 and 2 is -1 /
    // -2 = 0.5.
    return a == b ? 0 : Clamp01((value - a) / (b - a));
}

float FloatMath::SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                        float deltaTime) {
    // A critically damped spring, solved with the usual rational approximation of its exponential decay.
    if (!(deltaTime > 0)) return current;
    // Keeps the division below finite when smoothTime is zero or negative.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2 / smoothTime;
    float x = omega * deltaTime;
    float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    // Kept because target is replaced below by a nearer one, while the overshoot test needs the
    // real one.
    const float goal = target;
    float maxChange = maxSpeed * smoothTime;
    // Limiting the distance limits the speed: with maxSpeed 15 and smoothTime 0.3 the spring sees
    // at most 4.5, so from 0 towards 10 it aims at 4.5 this step.
    change = Clamp(change, -maxChange, maxChange);
    target = current - change;
    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // Never past the goal.
    if ((goal - current > 0) == (output > goal)) {
        // Reached when rising and beyond the goal, or when falling and at or below it.
        output = goal;
        // The difference is zero by now, so the next call starts from rest.
        velocity = (output - goal) / deltaTime;
    }
    return output;
}

float FloatMath::SmoothDampAngle(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                             float deltaTime) {
    // The target is moved to within half a turn of current, so from 350 to 10 the value settles
    // near 370.
    return SmoothDamp(current, current + DeltaAngle(current, target), velocity, smoothTime, maxSpeed,
                      deltaTime);
}

Vector3 FloatMath::SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime,
                          float maxSpeed, float deltaTime) {
    if (!(deltaTime > 0)) return current;
    // The speed limit holds for the vector as a whole.
    Vector3 change = current - target;
    // Uses the same lower bound on smoothTime as the scalar version, so both agree on the reach.
    float maxChange = maxSpeed * std::max(0.0001f, smoothTime);
    if (change.SqrMagnitude() > maxChange * maxChange) change = change.Normalized() * maxChange;
    Vector3 clampedTarget = current - change;
    Vector3 out;
    // The limit is already applied, so each axis gets an infinite one; limiting the axes
    // separately would bend the path away from the target.
    out.x = SmoothDamp(current.x, clampedTarget.x, velocity.x, smoothTime, kInfinity, deltaTime);
    out.y = SmoothDamp(current.y, clampedTarget.y, velocity.y, smoothTime, kInfinity, deltaTime);
    out.z = SmoothDamp(current.z, clampedTarget.z, velocity.z, smoothTime, kInfinity, deltaTime);
    return out;
}

float FloatMath::PerlinNoise(float x, float y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return 0.5f;
    float fx = std::floor(x), fy = std::floor(y);
    // The mask on a signed integer maps cell -1 to 255, so the pattern carries on across zero and
    // repeats every 256 cells.
    int xi = static_cast<int>(static_cast<long long>(fx) & 255);
    int yi = static_cast<int>(static_cast<long long>(fy) & 255);
    x -= fx;
    y -= fy;
    float u = Fade(x), v = Fade(y);
    // The first letter is the corner's x side and the second its y side, so ba lies at x + 1, y.
    // Neighbouring cells hash a shared corner to the same value.
    int aa = Perm(Perm(xi) + yi), ab = Perm(Perm(xi) + yi + 1);
    int ba = Perm(Perm(xi + 1) + yi), bb = Perm(Perm(xi + 1) + yi + 1);
    // Each gradient is dotted with the offset from its own corner. At a grid point that offset is
    // zero and u and v are 0, so the result there is exactly 0.5.
    float n = LerpUnclamped(LerpUnclamped(Gradient(aa, x, y), Gradient(ba, x - 1, y), u),
                            LerpUnclamped(Gradient(ab, x, y - 1), Gradient(bb, x - 1, y - 1), u), v);
    // The eight gradients give about -1..1.
    return 0.5f + 0.5f * n;
}

}  // namespace platform
