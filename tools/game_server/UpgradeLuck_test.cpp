#include "tools/game_server/UpgradeLuck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

std::vector<bool> Outcomes(UpgradeLuck& luck, int rate, int times) {
    std::vector<bool> out;
    for (int i = 0; i < times; ++i)
        out.push_back(luck.Takes(rate));
    return out;
}

TEST(UpgradeLuckTest, ASeedRepeatsItsOutcomesAndFixedDrawsComeFirst) {
    UpgradeLuck a, b;
    a.Seed(62);
    b.Seed(62);
    const std::vector<bool> first = Outcomes(a, 50, 40);
    EXPECT_EQ(first, Outcomes(b, 50, 40));
    // Forty even draws are not all alike.
    EXPECT_NE(std::count(first.begin(), first.end(), true), 0);
    EXPECT_NE(std::count(first.begin(), first.end(), false), 0);

    // Certain rates use no draw; fixed draws are taken in order, then the generator's.
    a.Seed(7);
    b.Seed(7);
    a.Fix({49, 50});
    EXPECT_TRUE(a.Takes(100));
    EXPECT_FALSE(a.Takes(0));
    EXPECT_TRUE(a.Takes(50));
    EXPECT_FALSE(a.Takes(50));
    EXPECT_EQ(Outcomes(a, 30, 20), Outcomes(b, 30, 20));
}

}  // namespace
