#pragma once
// A seedable uniform generator. The draws are computed here from the raw Mersenne Twister output rather
// than through the standard distributions, so one seed gives the same sequence on every client.
#include <cstdint>
#include <random>

namespace platform {

class RandomGenerator {
public:
    explicit RandomGenerator(uint32_t seed = std::mt19937::default_seed) : engine_(seed) {}

    void Seed(uint32_t seed) { engine_.seed(seed); }
    // A seed that differs from run to run, taken from the clocks.
    static uint32_t ClockSeed();

    uint32_t NextUInt32() { return static_cast<uint32_t>(engine_()); }
    // In [0, 1], both ends included.
    float Value();
    // A whole number in [min, maxExclusive); min when maxExclusive <= min.
    int Range(int min, int maxExclusive);
    // In [min, max], both ends included; the bounds may come in either order.
    float Range(float min, float max);

private:
    std::mt19937 engine_;
};

}  // namespace platform
