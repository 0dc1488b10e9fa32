/*
 * Gives position, rotation, colour and area as small value types with their arithmetic. The binary
 * operators work on their operands without changing them and return a new value; the compound ones
 * store that result back. Blending passes through Clamp01, which pins the factor to 0..1, except
 * in the LerpUnclamped functions, which extrapolate. Rotations are chained by multiplying
 * quaternions and applied by multiplying a quaternion with a vector. No value shares state with
 * another, so calls may come in any order.
 */
#pragma once
// Vectors, rotations, colours and rectangles in single precision, as the game computes with them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace platform {

constexpr float kPi = 3.14159265358979f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

// NaN fails both comparisons and comes back as NaN, so it passes on through the Lerp functions
// too.
inline float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
// Expects lo <= hi. The lower bound is tested first, so with crossed bounds Clamp(5, 10, 0) gives
// 10.
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
// Lerp(2, 10, 0.25) is 4, while a factor of 3 is clamped to 1 and gives 10.
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
// A factor outside 0..1 runs past the ends: LerpUnclamped(2, 10, 1.5) is 14.
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }

struct Vector2 {
    float x = 0, y = 0;
    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
    Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    Vector2 operator*(float s) const { return {x * s, y * s}; }
    Vector2 operator/(float s) const { return {x / s, y / s}; }
    Vector2 operator-() const { return {-x, -y}; }
    Vector2& operator+=(Vector2 o) { return *this = *this + o; }
    Vector2& operator-=(Vector2 o) { return *this = *this - o; }
    // Exact comparison of the components: two results that differ by rounding are unequal. Use
    // Distance with a tolerance for computed positions.
    bool operator==(const Vector2&) const = default;
    float Magnitude() const { return std::sqrt(x * x + y * y); }
    // Saves the square root when lengths are merely compared; the other side must then be squared
    // as well, so a radius of 5 is tested against 25.
    float SqrMagnitude() const { return x * x + y * y; }
    static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vector2 a, Vector2 b) { return (a - b).Magnitude(); }
    static Vector2 Lerp(Vector2 a, Vector2 b, float t) { t = Clamp01(t); return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }
};

struct Vector3 {
    float x = 0, y = 0, z = 0;
    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    // Not explicit on purpose of use: a Vector2 can be passed wherever a Vector3 is taken, landing
    // on the plane z = 0. The way back is explicit because it drops z.
    constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0) {}
    static constexpr Vector3 Zero() { return {0, 0, 0}; }
    static constexpr Vector3 One() { return {1, 1, 1}; }
    static constexpr Vector3 Up() { return {0, 1, 0}; }
    static constexpr Vector3 Forward() { return {0, 0, 1}; }
    static constexpr Vector3 Right() { return {1, 0, 0}; }
    Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3 operator-() const { return {-x, -y, -z}; }
    Vector3& operator+=(Vector3 o) { return *this = *this + o; }
    Vector3& operator-=(Vector3 o) { return *this = *this - o; }
    Vector3& operator*=(float s) { return *this = *this * s; }
    bool operator==(const Vector3&) const = default;
    explicit operator Vector2() const { return {x, y}; }
    float Magnitude() const { return std::sqrt(x * x + y * y + z * z); }
    float SqrMagnitude() const { return x * x + y * y + z * z; }
    // The result has length 1 or is the zero vector. At a length of 1e-5 or less the direction
    // would be mostly rounding noise, or a division by zero, so callers must be ready for zero.
    // (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8).
    Vector3 Normalized() const {
        float m = Magnitude();
        return m > 1e-5f ? *this / m : Vector3{};
    }
    static Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // Order matters, as swapping the arguments flips the sign. Cross(Right(), Up()) is (0, 0, 1),
    // which is Forward().
    static Vector3 Cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float Distance(Vector3 a, Vector3 b) { return (a - b).Magnitude(); }
    static Vector3 Lerp(Vector3 a, Vector3 b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }
    static Vector3 LerpUnclamped(Vector3 a, Vector3 b, float t) {
        return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
    }
};
inline Vector3 operator*(float s, Vector3 v) { return v * s; }

struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;
    bool operator==(const Vector4&) const = default;
};

struct Quaternion {
    // The default is the rotation that changes nothing, hence w = 1 and not 0.
    float x = 0, y = 0, z = 0, w = 1;
    static constexpr Quaternion Identity() { return {0, 0, 0, 1}; }
    bool operator==(const Quaternion&) const = default;
    // The right operand acts first: (a * b) * v equals a * (b * v) for unit quaternions. Swapping
    // the factors generally gives another rotation.
    Quaternion operator*(const Quaternion& q) const {
        return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y + y * q.w + z * q.x - x * q.z,
                w * q.z + z * q.w + x * q.y - y * q.x, w * q.w - x * q.x - y * q.y - z * q.z};
    }
    // Expects a unit quaternion, since the expansion does not divide by the length; other lengths
    // distort the vector. A quarter turn about y is (0, 0.7071, 0, 0.7071), so yy and wy are both
    // about 1 and Forward() comes out as Right().
    Vector3 operator*(Vector3 v) const {
        // v' = q v q^-1, expanded.
        float x2 = x * 2, y2 = y * 2, z2 = z * 2;
        // The factor 2 of the rotation matrix is already inside these products: xx holds 2 * x *
        // x.
        float xx = x * x2, yy = y * y2, zz = z * z2, xy = x * y2, xz = x * z2, yz = y * z2;
        float wx = w * x2, wy = w * y2, wz = w * z2;
        return {(1 - (yy + zz)) * v.x + (xy - wz) * v.y + (xz + wy) * v.z,
                (xy + wz) * v.x + (1 - (xx + zz)) * v.y + (yz - wx) * v.z,
                (xz - wy) * v.x + (yz + wx) * v.y + (1 - (xx + yy)) * v.z};
    }
    Quaternion Inverse() const {
        // Dividing by the squared length makes this a true inverse for quaternions that are not of
        // unit length. The zero quaternion has no inverse and yields the identity in place of a
        // division by zero.
        float n = x * x + y * y + z * z + w * w;
        if (n <= 0) return Identity();
        return {-x / n, -y / n, -z / n, w / n};
    }
    // Rotation by degrees about z, then x, then y.
    static Quaternion Euler(float xDeg, float yDeg, float zDeg);
    static Quaternion Euler(Vector3 e) { return Euler(e.x, e.y, e.z); }
    static Quaternion AngleAxis(float degrees, Vector3 axis);
    static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::Up());
    static Quaternion Slerp(Quaternion a, Quaternion b, float t);
    // Linear along the shorter way, then normalised: cheaper than Slerp, for smoothing.
    static Quaternion Lerp(Quaternion a, Quaternion b, float t);
    static float Angle(Quaternion a, Quaternion b);
    // Degrees in 0..360, the inverse of Euler.
    Vector3 EulerAngles() const;
};

struct Color {
    // Starts as opaque white, the neutral value for the product below. Channels are not clamped
    // here, so values above 1 survive.
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
    Color operator*(const Color& o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
    static Color Lerp(Color x, Color y, float t) {
        t = Clamp01(t);
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
    // "rrggbb" or "rrggbbaa"; false when the text is not hexadecimal of that length.
    static bool FromHex(std::string_view hex, Color& out);
    // "rrggbb" in lower case.
    std::string ToHex() const;
};

struct Color32 {
    // Starts as opaque black, unlike Color, which starts white.
    uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Color32&) const = default;
};

struct Rect {
    // x and y are the lower corner as long as width and height are not negative; with a negative
    // size xMin() lies above xMax().
    float x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Rect&) const = default;
    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vector2 Center() const { return {x + width / 2, y + height / 2}; }
    // The lower edges belong to the rectangle and the upper ones do not, so a point on the border
    // between two touching rectangles is in one of them. With x = 0 and width = 10, x = 0 is
    // inside and x = 10 is outside. A zero width or height contains nothing.
    bool Contains(Vector2 p) const { return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height; }
};

struct Bounds {
    // Extents are half sizes: centre (1, 2, 3) with extents (1, 1, 1) spans (0, 1, 2) to (2, 3,
    // 4).
    Vector3 center, extents;
    Vector3 Min() const { return center - extents; }
    Vector3 Max() const { return center + extents; }
    Vector3 Size() const { return extents * 2; }
    void Encapsulate(Vector3 p);
    bool Contains(Vector3 p) const;
};

}  // namespace platform
