/*
 * Checks the nested lookups of the quality and enhancement tables, and above all which misses are
 * silent and which log a warning. Each test makes its own engine first, because the tables and the
 * log belong to it.
 */
#include "game/data/tables/QualityValueData.h"

#include <gtest/gtest.h>

#include "game/data/tables/EnhanceValueData.h"
#include "platform/testing/TestEngine.h"

namespace {

using platform::LogLevel;

TEST(QualityValueDataTest, NeedsByRarityAndQuality) {
    platform::testing::TestEngine engine;
    QualityValueData& quality = QualityValueData::GetInstance();
    ASSERT_TRUE(quality.SetQualityValueDataInfo(
        R"([{"rare": 1, "need": [{"quality": 0, "value": 10, "goldCost": 100}, {"quality": 1, "value": 20}]},
            {"rare": 3}])"));
    const auto* need = quality.GetQualityValueNeed(1, 1);
    ASSERT_NE(need, nullptr);
    EXPECT_EQ(need->value, 20);
    // The second entry has no "goldCost", so the member keeps its default of 0.
    EXPECT_EQ(need->goldCost, 0);
    EXPECT_EQ(quality.GetQualityValueNeed(1, 5), nullptr);  // known rarity: no warning
    EXPECT_EQ(quality.GetQualityValueNeed(3, 0), nullptr);  // a row without needs: no warning
    // Has to stand before the lookup of rarity 2, which does write to the log.
    EXPECT_TRUE(engine.Log().Lines().empty());
    EXPECT_EQ(quality.GetQualityValueNeed(2, 0), nullptr);
    EXPECT_TRUE(engine.Log().Contains(LogLevel::Warning, "Missin QualityValue Infomation: 2"));
}

// Same rules with a text key: a miss inside a known kind is silent, an unknown kind warns.
TEST(QualityValueDataTest, EnhancementNeedsByKindAndLevel) {
    platform::testing::TestEngine engine;
    EnhanceValueData& enhance = EnhanceValueData::GetInstance();
    ASSERT_TRUE(enhance.SetEnhanceValueDataInfo(
        R"([{"type": "weapon", "need": [{"enhancement": 2, "value": 80, "goldCost": 400}]}, {"type": "armor"}])"));
    ASSERT_NE(enhance.GetEnhanceValueNeed("weapon", 2), nullptr);
    EXPECT_EQ(enhance.GetEnhanceValueNeed("weapon", 2)->goldCost, 400);
    EXPECT_EQ(enhance.GetEnhanceValueNeed("weapon", 3), nullptr);
    // The "armor" row exists but has no "need" list at all.
    EXPECT_EQ(enhance.GetEnhanceValueNeed("armor", 0), nullptr);
    EXPECT_TRUE(engine.Log().Lines().empty());
    // Kinds are compared with case, so "Weapon" does not find the "weapon" row.
    EXPECT_EQ(enhance.GetEnhanceValueNeed("Weapon", 2), nullptr);
    EXPECT_TRUE(engine.Log().Contains(LogLevel::Warning, "Missin EnhanceValue Infomation: Weapon"));
}

}  // namespace
