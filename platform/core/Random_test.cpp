/*
 * Checks that a seed fixes the whole sequence of draws and that results keep to their documented
 * bounds. Seeds are constants, so a failing run repeats exactly.
 */
#include "platform/core/Random.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <vector>

namespace {

using platform::RandomGenerator;

// Mixes the three kinds of draw, so a change in how much output one of them consumes shifts what
// follows. An int and a float both fit a double exactly, which allows comparison with ==.
std::vector<double> Draws(RandomGenerator& g, int n) {
    std::vector<double> out;
    for (int i = 0; i < n; ++i) {
        out.push_back(g.Value());
        out.push_back(g.Range(-50, 50));
        out.push_back(g.Range(-1.0f, 1.0f));
    }
    return out;
}

TEST(RandomGenerator, SeedRepeatsTheSequence) {
    RandomGenerator a(42), b(42), c(43);
    auto first = Draws(a, 200);
    EXPECT_EQ(first, Draws(b, 200));
    EXPECT_NE(first, Draws(c, 200));
    // Seeding again must discard the state left by the earlier draws.
    a.Seed(42);
    EXPECT_EQ(Draws(a, 200), first);
    // The standard Mersenne Twister underneath: clients on other builds draw the same numbers.
    EXPECT_EQ(RandomGenerator(5489).NextUInt32(), 3499211612u);
}

TEST(RandomGenerator, WholeRangeStaysInBounds) {
    RandomGenerator g(7);
    // Covers negative bounds, a single possible value, both ends of int and a span too wide for
    // int.
    const struct {
        int min, max;
    } ranges[] = {{3, 7}, {-5, -2}, {0, 1}, {INT_MIN, INT_MAX}, {INT_MAX - 2, INT_MAX}, {-1, 1000000}};
    for (const auto& r : ranges) {
        SCOPED_TRACE(testing::Message() << r.min << ".." << r.max);
        std::set<int> seen;
        for (int i = 0; i < 5000; ++i) {
            int v = g.Range(r.min, r.max);
            ASSERT_GE(v, r.min);
            ASSERT_LT(v, r.max);
            seen.insert(v);
        }
        // Widened first because INT_MAX - INT_MIN overflows int. Ranges of at most four values
        // must show every one of them in 5000 draws.
        if (static_cast<long long>(r.max) - r.min <= 4) {
            EXPECT_EQ(seen.size(), static_cast<size_t>(r.max - r.min));
        }
    }
    EXPECT_EQ(g.Range(5, 5), 5);
    // Reversed whole-number bounds yield min, whereas the float overload accepts them.
    EXPECT_EQ(g.Range(5, 2), 5);
}

TEST(RandomGenerator, FractionsStayInInclusiveBounds) {
    RandomGenerator g(11);
    // Start at the opposite ends so that draws pull them apart.
    float lowest = 1, highest = 0;
    for (int i = 0; i < 20000; ++i) {
        float v = g.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
        float r = g.Range(0.1f, 0.3f);
        ASSERT_GE(r, 0.1f);
        ASSERT_LE(r, 0.3f);
        float swapped = g.Range(10.0f, -10.0f);
        ASSERT_GE(swapped, -10.0f);
        ASSERT_LE(swapped, 10.0f);
    }
    // Spread over the interval, not stuck in one part of it.
    EXPECT_LT(lowest, 0.01f);
    EXPECT_GT(highest, 0.99f);
    EXPECT_EQ(g.Range(2.5f, 2.5f), 2.5f);
}

}  // namespace
