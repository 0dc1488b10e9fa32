/*
 * Fills a table from the engine's shared generator and serves it by a moving index. The
 * constructor and both Regenerate overloads go through Fill, which needs a current engine; serving
 * afterwards only reads the table, so other users of the generator cannot disturb the run.
 */
#include "game/services/RandomTable.h"

#include <utility>

#include "platform/core/DateTime.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"

namespace {

constexpr int kDefaultSize = 2000;

}  // namespace

RandomTable::RandomTable(int seed, int size, Distribution dist) {
    if (size <= 1) {
        platform::Log::Error("Invalid random table size. Override with 2000");
        size = kDefaultSize;
    }
    if (dist != Distribution::Uniform) platform::Log::Error("Not implemented yet!!");
    table.resize(static_cast<size_t>(size));
    Fill(seed);
}

// Seeding directly before the draws makes the values depend on the seed and the table size alone.
void RandomTable::Fill(int seed) {
    randomSeed = seed;
    platform::RandomGenerator& random = platform::Engine::Require().Random();
    random.Seed(static_cast<uint32_t>(seed));
    for (float& value : table)
        value = random.Value();
    randomIdx = 0;
    // Other users of the shared generator must not repeat the table's run.
    const platform::DateTime now = platform::DateTime::Now();
    random.Seed(
        static_cast<uint32_t>(now.Second() + 60 * now.Minute() + 3600 * now.Hour() + now.Millisecond()));
}

void RandomTable::Regenerate(int newSeed) {
    if (table.empty()) {
        platform::Log::Error("No table, WTF???");
        return;
    }
    Fill(newSeed);
}

void RandomTable::Regenerate() {
    if (table.empty()) {
        platform::Log::Error("No table, WTF???");
        return;
    }
    // A last value of 0.7316 gives seed 731, so the seeds made here lie in 0 to 1000.
    Fill(static_cast<int>(table.back() * 1000));
}

float RandomTable::GetNextRandomNum() {
    // With 3 values, indices 0 and 1 are served; at index 2 the test 2 + 1 >= 3 holds and serving
    // restarts at 0.
    if (randomIdx + 1 >= Size()) {
        randomIdx = 0;
        platform::Log::Warning("Exhausted random numbers. Build bigger table or re-initialize it.");
    }
    return table[static_cast<size_t>(randomIdx++)];
}

int RandomTable::Range(int min, int max) {
    if (max < min) std::swap(min, max);
    const float v = GetNextRandomNum();
    // For bounds 1 and 6, v = 0.99 gives 1 + 4 = 5.
    return min + static_cast<int>(v * static_cast<float>(max - min));
}

float RandomTable::Range(float min, float max) {
    if (min > max) std::swap(min, max);
    return min + GetNextRandomNum() * (max - min);
}

void RandomTable::OverrideIdx(int idx) {
    if (idx < 0 || idx >= Size()) {
        platform::Log::Warning("Invalid rand idx");
        return;
    }
    platform::Log::Warning("Overriding rand idx!");
    randomIdx = idx;
}
