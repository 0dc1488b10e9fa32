#pragma once
// A world part of the stand-in game server: the chance draws of "UpgradeEquipment". A step whose rate is
// below 100 % takes when a draw from 0 to 99 falls below the rate. The draws come from a generator that
// tests can seed, or from a list of draws a test fixes, used up first.
//
//   UpgradeLuck& luck = call.world.Part<UpgradeLuck>();
//   luck.Fix({99, 0});              // the next step fails unless certain, the one after takes
//   bool took = luck.Takes(rate);   // rate in percent, 0 to 100
#include <cstdint>
#include <deque>
#include <random>
#include <vector>

class UpgradeLuck {
public:
    void Seed(uint32_t seed) { random_.seed(seed); }
    void Fix(const std::vector<int>& draws) { fixed_.assign(draws.begin(), draws.end()); }

    // A rate of 100 or more always takes and 0 or less never; neither uses a draw.
    bool Takes(int ratePercent) {
        if (ratePercent >= 100) return true;
        if (ratePercent <= 0) return false;
        return Draw() < ratePercent;
    }

private:
    int Draw() {
        if (!fixed_.empty()) {
            const int draw = fixed_.front();
            fixed_.pop_front();
            return draw;
        }
        // The generator's output is the same on every platform; a distribution object's is not.
        return static_cast<int>(random_() % 100);
    }

    std::mt19937 random_{std::random_device{}()};
    std::deque<int> fixed_;
};
