#pragma once
// A smooth random signal of about -1..1: a walk through two-dimensional Perlin noise from a random
// seed, `speed` noise units per second along the diagonal.
//
//   Noise sway(0.5f);
//   float x = sway.Update();   // once per frame
#include "platform/core/Math.h"

class Noise {
public:
    Noise() = default;
    // Seeds from the engine's random numbers.
    explicit Noise(float speed);

    platform::Vector2 seed;
    float speed = 0;

    // Advances by this frame's time and answers the next sample.
    float Update();
};
