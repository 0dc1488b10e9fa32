/*
 * The seed is also the current position in the noise, moved equally on both coordinates; 2n - 1
 * then stretches samples from 0..1 to -1..1.
 */
#include "game/services/fx/Noise.h"

#include "platform/engine/Engine.h"
#include "platform/engine/FloatMath.h"

using namespace platform;

Noise::Noise(float speed_) : speed(speed_) {
    RandomGenerator& random = Engine::Require().Random();
    seed.x = random.Value();
    seed.y = random.Value();
}

float Noise::Update() {
    float step = speed * Engine::Require().GetTime().DeltaTime();
    seed += Vector2{step, step};
    return 2 * FloatMath::PerlinNoise(seed.x, seed.y) - 1;
}
