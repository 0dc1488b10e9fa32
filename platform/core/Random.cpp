#include "platform/core/Random.h"

#include <chrono>
#include <cmath>

namespace platform {

uint32_t RandomGenerator::ClockSeed() {
    using namespace std::chrono;
    uint64_t wall = static_cast<uint64_t>(system_clock::now().time_since_epoch().count());
    uint64_t steady = static_cast<uint64_t>(steady_clock::now().time_since_epoch().count());
    uint64_t mixed = wall ^ (steady * 0x9E3779B97F4A7C15ull);
    return static_cast<uint32_t>(mixed ^ (mixed >> 32));
}

float RandomGenerator::Value() {
    // Dividing by the largest draw rather than by 2^32 makes both 0 and 1 reachable.
    return static_cast<float>(static_cast<double>(NextUInt32()) / 4294967295.0);
}

int RandomGenerator::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
    // Reject the top partial block of draws so every value is equally likely.
    const uint64_t limit = (uint64_t{1} << 32) - ((uint64_t{1} << 32) % span);
    uint64_t draw;
    do {
        draw = NextUInt32();
    } while (draw >= limit);
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(draw % span));
}

float RandomGenerator::Range(float min, float max) {
    const float t = Value();
    if (min == max) return min;
    const float lo = min < max ? min : max;
    const float hi = min < max ? max : min;
    float value = min + (max - min) * t;
    if (!std::isfinite(value)) return min;
    // Rounding can step just past a bound.
    if (value < lo) value = lo;
    if (value > hi) value = hi;
    return value;
}

}  // namespace platform
