/*
 * Checks the built-in curve, its replacement by loaded rows, and the edges of the lookups between
 * totals and levels. Tests that use the single instance make a TestEngine first, because
 * GetInstance takes the table from the current engine. Within a test the order matters: later
 * expectations read the rows loaded just before them.
 */
#include "game/data/tables/ExpCurveData.h"

#include <gtest/gtest.h>

#include "game/data/tables/ConfigIntData.h"
#include "platform/testing/TestEngine.h"

namespace {

// Flattens a curve into pairs, so that one comparison covers levels, totals and their order.
std::vector<std::pair<int, int>> Entries(const ExpCurveData::ExpCurveDataInfo& curve) {
    std::vector<std::pair<int, int>> out;
    for (const auto& e : curve.content)
        out.emplace_back(e.level, e.totalExperience);
    return out;
}

TEST(ExpCurveDataTest, BuiltInCurveZeroUntilTheLoad) {
    platform::testing::TestEngine engine;
    ExpCurveData& curves = ExpCurveData::GetInstance();
    const ExpCurveData::ExpCurveDataInfo* curve = curves.GetExpCurveDataInfo(0);
    ASSERT_NE(curve, nullptr);
    const std::vector<std::pair<int, int>> builtIn = {{1, 120}, {2, 240}, {3, 370}, {4, 510}, {5, 660}};
    EXPECT_EQ(Entries(*curve), builtIn);

    // Rows read from the file stay in file order.
    ASSERT_TRUE(curves.SetExpCurveDataInfo(
        R"([{"curve": 2, "content": [{"level": 2, "totalExperience": 50}, {"level": 1, "totalExperience": 10}]}])"));
    // A load replaces the whole table, so curve 0 is gone once the file does not list it.
    EXPECT_EQ(curves.GetExpCurveDataInfo(0), nullptr);
    const std::vector<std::pair<int, int>> fileOrder = {{2, 50}, {1, 10}};
    EXPECT_EQ(Entries(*curves.GetExpCurveDataInfo(2)), fileOrder);
}

TEST(ExpCurveDataTest, RowsMadeInCodeAreSorted) {
    // No engine is needed here, as the sorting constructor touches only its own members.
    ExpCurveData::ExpCurveDataInfo curve(3, {{2, 50}, {1, 10}, {3, 90}});
    const std::vector<std::pair<int, int>> sorted = {{1, 10}, {2, 50}, {3, 90}};
    EXPECT_EQ(Entries(curve), sorted);
}

TEST(ExpCurveDataTest, LevelsAndBoundsOfTotals) {
    platform::testing::TestEngine engine;
    ExpCurveData& curves = ExpCurveData::GetInstance();
    // Both sides of the first boundary (119 and 120) and of the top one (659 and 660), a total far
    // past the end, and one below zero.
    const std::pair<int, int> levels[] = {{0, 1},   {119, 1},    {120, 2}, {659, 5},
                                          {660, 5}, {100000, 5}, {-5, -1}};
    for (auto [total, level] : levels)
        EXPECT_EQ(curves.GetLevelByExp(total, 0), level) << total;
    EXPECT_EQ(curves.GetNextTotalExpByLevel(3, 0), 370);
    EXPECT_EQ(curves.GetNextTotalExpByLevel(0, 0), 0);  // the curve starts at level 1
    // For the missing curve 9 the level lookup answers -1 and the total lookup 0.
    EXPECT_EQ(curves.GetLevelByExp(5, 9), -1);
    EXPECT_EQ(curves.GetNextTotalExpByLevel(1, 9), 0);
    EXPECT_TRUE(engine.Log().Contains(platform::LogLevel::Warning, "Missing ExpCurve Infomation: 9"));

    // A loaded curve is walked in file order; one without entries has no level.
    ASSERT_TRUE(curves.SetExpCurveDataInfo(
        R"([{"curve": 1, "content": [{"level": 2, "totalExperience": 50}, {"level": 1, "totalExperience": 10}]},
            {"curve": 3, "content": []}, {"curve": 0, "content": [{"level": 1, "totalExperience": 5}]}])"));
    // The first entry spans 0 to 50 and gives level 2, so 5 never reaches the entry with total 10.
    EXPECT_EQ(curves.GetLevelByExp(5, 1), 2);
    EXPECT_EQ(curves.GetLevelByExp(30, 1), 2);
    // 60 lies past 50 and is not below 10, so the last entry in file order decides: level 1.
    EXPECT_EQ(curves.GetLevelByExp(60, 1), 1);
    EXPECT_EQ(curves.GetLevelByExp(0, 3), -1);

    // Ranks follow "rankExpCurve", curve 0 while the setting reads -1.
    EXPECT_EQ(curves.GetNextTotalPointByRank(1), 5);
    ASSERT_TRUE(
        ConfigIntData::GetInstance().SetConfigIntDataInfo(R"([{"key": "rankExpCurve", "content": 1}])"));
    EXPECT_EQ(curves.GetNextTotalPointByRank(1), 10);
    ASSERT_TRUE(
        ConfigIntData::GetInstance().SetConfigIntDataInfo(R"([{"key": "rankExpCurve", "content": -1}])"));
    EXPECT_EQ(curves.GetNextTotalPointByRank(1), 5);
}

}  // namespace
