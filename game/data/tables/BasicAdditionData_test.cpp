/*
 * Checks the growth factors of one loaded row and the zero given when the row or skill index is
 * missing.
 */
#include "game/data/tables/BasicAdditionData.h"

#include <gtest/gtest.h>

#include "platform/testing/TestEngine.h"

namespace {

TEST(BasicAdditionDataTest, GrowthInSinglePrecisionAndZeroWithoutARow) {
    platform::testing::TestEngine engine;
    BasicAdditionData& growth = BasicAdditionData::GetInstance();
    ASSERT_TRUE(growth.SetBasicAdditionDataInfo(
        R"([{"level": 3, "enhanceAddition": 0.1, "qualityAddition": 0.3, "skillAddition0": 1.1,
             "skillAddition1": 1.2, "skillAddition2": 1.3, "cardAddition": 0.07}])"));
    // The expected products are written with float literals because EXPECT_EQ compares exactly; a
    // double factor or product would differ in the last digits.
    EXPECT_EQ(growth.CalculateEnhanceAddition(333, 3), 333.0f * 0.1f);
    EXPECT_EQ(growth.CalculateQualityAddition(333, 3), 333.0f * 0.3f);
    EXPECT_EQ(growth.CalculateCardAddition(1000, 3), 1000.0f * 0.07f);
    EXPECT_EQ(growth.CalculateSkillAddition(0, 2.5f, 3), 2.5f * 1.1f);
    EXPECT_EQ(growth.CalculateSkillAddition(1, 2.5f, 3), 2.5f * 1.2f);
    EXPECT_EQ(growth.CalculateSkillAddition(2, 2.5f, 3), 2.5f * 1.3f);
    EXPECT_EQ(growth.CalculateSkillAddition(3, 2.5f, 3), 0);  // the row exists, the index does not
    EXPECT_EQ(growth.CalculateSkillAddition(-1, 2.5f, 3), 0);
    // 0.1f * 10 is 1.0000000149 in double but exactly 1 in float.
    EXPECT_EQ(growth.CalculateEnhanceAddition(10, 3), 1.0f);

    // Level 4 is not in the table, so the zero comes with a warning, unlike the zero for a bad
    // skill index.
    EXPECT_EQ(growth.CalculateEnhanceAddition(100, 4), 0);
    EXPECT_TRUE(engine.Log().Contains(platform::LogLevel::Warning, "Missin BasicAddition Infomation: 4"));
}

}  // namespace
