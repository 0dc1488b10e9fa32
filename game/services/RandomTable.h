#pragma once
// A replayable run of random numbers: a fixed number of uniform values in [0, 1] drawn once from the
// engine's shared generator under a seed, then served in order. Two tables of one seed and size serve
// the same run, and the position can be read and set to replay it. The last value is never served: a
// table of n values serves 0 .. n-2 and then starts again (with a warning).
//
//   RandomTable table(42, 500, RandomTable::Distribution::Uniform);
//   int roll = table.Range(1, 6);
#include <vector>

class RandomTable {
public:
    enum class Distribution { Uniform = 0, Normal = 1 };

    // A size of 1 or less becomes 2000 and Normal becomes Uniform, each with an error in the log.
    RandomTable(int seed, int size, Distribution dist);

    Distribution distribution() const { return dist_; }
    int Seed() const { return randomSeed; }
    int Index() const { return randomIdx; }
    int Size() const { return static_cast<int>(table.size()); }

    void Regenerate(int newSeed);
    // With the seed taken from the last value: its thousandfold, cut to a whole number.
    void Regenerate();
    float GetNextRandomNum();
    // min + v * (max - min) cut toward zero; max comes out only for v exactly 1. Bounds in either order.
    int Range(int min, int max);
    float Range(float min, float max);
    void OverrideIdx(int idx);

private:
    void Fill(int seed);

    Distribution dist_ = Distribution::Uniform;
    std::vector<float> table;
    int randomIdx = 0;
    int randomSeed = -1;
};
