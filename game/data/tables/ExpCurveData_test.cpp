#include "game/data/tables/ExpCurveData.h"

#include <gtest/gtest.h>

#include "platform/testing/TestEngine.h"

namespace {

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
    EXPECT_EQ(curves.GetExpCurveDataInfo(0), nullptr);
    const std::vector<std::pair<int, int>> fileOrder = {{2, 50}, {1, 10}};
    EXPECT_EQ(Entries(*curves.GetExpCurveDataInfo(2)), fileOrder);
}

TEST(ExpCurveDataTest, RowsMadeInCodeAreSorted) {
    ExpCurveData::ExpCurveDataInfo curve(3, {{2, 50}, {1, 10}, {3, 90}});
    const std::vector<std::pair<int, int>> sorted = {{1, 10}, {2, 50}, {3, 90}};
    EXPECT_EQ(Entries(curve), sorted);
}

}  // namespace
