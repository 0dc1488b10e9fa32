/*
 * Checks that a RandomTable's run depends on its seed and size, and that its index, wrap-around
 * and bounds behave as stated. Each test gets a fresh TestEngine, which supplies the shared
 * generator the tables are filled from and the log in which warnings and errors are looked up.
 * Serve draws a run of values so that whole runs can be compared.
 */
#include "game/services/RandomTable.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/Engine.h"
#include "platform/testing/TestEngine.h"

namespace {

using platform::LogLevel;
constexpr const char* kExhausted = "Exhausted random numbers. Build bigger table or re-initialize it.";

class RandomTableTest : public ::testing::Test {
protected:
    std::vector<float> Serve(RandomTable& table, int n) {
        std::vector<float> values;
        for (int i = 0; i < n; ++i)
            values.push_back(table.GetNextRandomNum());
        return values;
    }

    platform::testing::TestEngine engine;
};

TEST_F(RandomTableTest, ServesAllButTheLastValueThenStartsAgain) {
    // Size 3 serves two values, so the third request wraps and repeats the first.
    RandomTable table(7, 3, RandomTable::Distribution::Uniform);
    const float first = table.GetNextRandomNum();
    const float second = table.GetNextRandomNum();
    EXPECT_FALSE(engine.Log().Contains(LogLevel::Warning, kExhausted));
    EXPECT_EQ(table.GetNextRandomNum(), first);
    EXPECT_TRUE(engine.Log().Contains(LogLevel::Warning, kExhausted));
    // The wrap set the index to 0, and serving that value moved it on to 1.
    EXPECT_EQ(table.Index(), 1);
    EXPECT_NE(first, second);
    for (float v : {first, second}) {
        EXPECT_GE(v, 0);
        EXPECT_LE(v, 1);
    }
}

TEST_F(RandomTableTest, OneSeedOneRunAndTheIndexReplaysIt) {
    RandomTable a(99, 50, RandomTable::Distribution::Uniform);
    const float otherUser = engine->Random().Value();  // the shared generator moved off the table's seed
    RandomTable b(99, 50, RandomTable::Distribution::Uniform);
    const std::vector<float> run = Serve(a, 20);
    EXPECT_EQ(Serve(b, 20), run);
    EXPECT_EQ(a.Seed(), 99);
    a.OverrideIdx(0);
    EXPECT_TRUE(engine.Log().Contains(LogLevel::Warning, "Overriding rand idx!"));
    EXPECT_EQ(Serve(a, 20), run);
    // 50 is one past the last valid index, 49. Both refused calls leave the index at 20, where the
    // replay ended.
    a.OverrideIdx(50);
    a.OverrideIdx(-1);
    EXPECT_EQ(engine.Log().Count("Invalid rand idx"), 2);
    EXPECT_EQ(a.Index(), 20);

    RandomTable c(100, 50, RandomTable::Distribution::Uniform);
    EXPECT_NE(Serve(c, 20), run);
    c.Regenerate(99);
    EXPECT_EQ(Serve(c, 20), run);
    (void)otherUser;
}

TEST_F(RandomTableTest, BadSizeAndDistributionAreOverridden) {
    // Size 0 and Normal each trigger their own error and fallback.
    RandomTable table(5, 0, RandomTable::Distribution::Normal);
    EXPECT_TRUE(engine.Log().Contains(LogLevel::Error, "Invalid random table size. Override with 2000"));
    EXPECT_TRUE(engine.Log().Contains(LogLevel::Error, "Not implemented yet!!"));
    EXPECT_EQ(table.Size(), 2000);
    EXPECT_EQ(table.distribution(), RandomTable::Distribution::Uniform);
}

TEST_F(RandomTableTest, RangesTakeBoundsInEitherOrder) {
    // 200 rounds of two draws use 400 of the 499 values served, so the table does not wrap.
    RandomTable table(3, 500, RandomTable::Distribution::Uniform);
    for (int i = 0; i < 200; ++i) {
        const int n = table.Range(10, 2);
        EXPECT_GE(n, 2);
        EXPECT_LE(n, 10);
        const float f = table.Range(1.5f, -1.5f);
        EXPECT_GE(f, -1.5f);
        EXPECT_LE(f, 1.5f);
    }
}

TEST_F(RandomTableTest, RegenerateWithoutASeedTakesItFromTheLastValue) {
    RandomTable a(11, 10, RandomTable::Distribution::Uniform);
    // Nine draws serve all that a table of 10 gives without wrapping; the tenth value becomes the
    // new seed.
    std::vector<float> all = Serve(a, 9);
    a.Regenerate();
    RandomTable b(0, 10, RandomTable::Distribution::Uniform);
    // The seed of `b` is replaced by the one `a` derived, so both must now serve the same run.
    b.Regenerate(a.Seed());
    EXPECT_EQ(Serve(a, 5), Serve(b, 5));
    EXPECT_GE(a.Seed(), 0);
    EXPECT_LE(a.Seed(), 1000);
}

}  // namespace
