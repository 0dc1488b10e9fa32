#pragma once
// Scalar helpers with the engine's meaning: angles in degrees, smoothing that is critically damped
// (it approaches without overshoot, at most at a given speed), and two-dimensional Perlin noise with
// values about 0..1 (a little beyond at the extremes).
//
//   float angle = FloatMath::SmoothDampAngle(current, target, velocity, 0.3f, 15, dt);  // the shorter arc
//   float sway = 2 * FloatMath::PerlinNoise(seed.x, seed.y) - 1;                         // about -1..1
#include "platform/core/Math.h"

namespace platform {

struct FloatMath {
    // t wrapped into 0 up to length.
    static float Repeat(float t, float length);
    // t going back and forth between 0 and length.
    static float PingPong(float t, float length);
    // The shortest difference from current to target, in -180..180 degrees.
    static float DeltaAngle(float current, float target);
    static float MoveTowards(float current, float target, float maxDelta);
    static float MoveTowardsAngle(float current, float target, float maxDelta);
    static float LerpAngle(float a, float b, float t);
    static float InverseLerp(float a, float b, float value);

    // Moves current towards target, taking about smoothTime seconds, never faster than maxSpeed, and
    // never past the target. velocity is the caller's state between calls.
    static float SmoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                            float deltaTime);
    // The same on angles in degrees, along the shorter arc.
    static float SmoothDampAngle(float current, float target, float& velocity, float smoothTime,
                                 float maxSpeed, float deltaTime);
    static Vector3 SmoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime,
                              float maxSpeed, float deltaTime);
    // Straight toward target by at most maxDistance, never past it.
    static Vector3 MoveTowards(Vector3 current, Vector3 target, float maxDistance);
    // Turns the direction of current toward that of target by at most maxRadians, and moves its length
    // toward target's by at most maxMagnitudeDelta. A zero vector on either side only moves the length.
    static Vector3 RotateTowards(Vector3 current, Vector3 target, float maxRadians, float maxMagnitudeDelta);

    // Gradient noise over the plane, smooth and repeating every 256 units; about 0..1.
    static float PerlinNoise(float x, float y);
};

}  // namespace platform
