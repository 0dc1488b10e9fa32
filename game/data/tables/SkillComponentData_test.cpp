#include "game/data/tables/SkillComponentData.h"

#include <gtest/gtest.h>

#include "platform/testing/TestEngine.h"

namespace {

using platform::LogLevel;

class SkillComponentDataTest : public ::testing::Test {
protected:
    platform::testing::TestEngine engine;
    SkillComponentData& steps = SkillComponentData::GetInstance();
};

void ExpectEmptyStep(const SkillComponentData::SkillComponentDataInfo* step) {
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->id, -1);
    EXPECT_EQ(step->name, "無技能");
    EXPECT_EQ(step->animationName, "Blade_Atk2");
    EXPECT_EQ(step->prefabName, "");
    EXPECT_EQ(step->cdTimeMs, 0);
    EXPECT_EQ(step->useSP, 0);
    EXPECT_EQ(step->power, 0);
    EXPECT_FALSE(step->isBlast);
    EXPECT_EQ(step->alpha, 5);
    EXPECT_EQ(step->nextSkillID, -1);
}

TEST_F(SkillComponentDataTest, TheEmptyStepIsThereBeforeAndAfterEveryLoad) {
    ExpectEmptyStep(steps.GetSkillComponentInfo(-1));

    ASSERT_TRUE(steps.SetSkillComponentDataInfo(R"([{"id": 10001, "animationName": "Blade_Atk1"}])"));
    ExpectEmptyStep(steps.GetSkillComponentInfo(-1));

    // A missing file leaves the empty step alone.
    ASSERT_TRUE(steps.SetSkillComponentDataInfo(""));
    ExpectEmptyStep(steps.GetSkillComponentInfo(-1));
    EXPECT_EQ(steps.GetSkillComponentInfo(10001), nullptr);
    EXPECT_TRUE(engine.Log().Contains(LogLevel::Warning, "Missing Skill Infomation: 10001"));
}

TEST_F(SkillComponentDataTest, AFileRowMinusOneIsFoundBeforeTheAppendedOne) {
    ASSERT_TRUE(steps.SetSkillComponentDataInfo(R"([{"id": -1, "name": "own"}])"));
    EXPECT_EQ(steps.GetSkillComponentInfo(-1)->name, "own");
}

TEST_F(SkillComponentDataTest, AbsentKeysKeepTheStepDefaults) {
    ASSERT_TRUE(steps.SetSkillComponentDataInfo(
        R"([{"id": 5, "animationName": "Blade_Atk1"}, {"id": 6, "distance": {"y": 3}, "isGaurd": true}])"));
    const SkillComponentData::SkillComponentDataInfo* step = steps.GetSkillComponentInfo(5);
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->animationName, "Blade_Atk1");
    EXPECT_EQ(step->alpha, 5);
    EXPECT_EQ(step->beta, 0);
    EXPECT_EQ(step->StunPower, 2.0f);
    EXPECT_TRUE(step->isAutoFocus);
    EXPECT_EQ(step->distance.x, 0.0f);
    EXPECT_EQ(step->distance.y, 6.0f);
    EXPECT_EQ(step->nextSkillID, -1);
    EXPECT_EQ(step->nextLearnLevel, 1);
    EXPECT_EQ(step->damageVolumeID, -1);
    EXPECT_TRUE(step->buff.empty());

    const SkillComponentData::SkillComponentDataInfo* other = steps.GetSkillComponentInfo(6);
    EXPECT_EQ(other->distance.x, 0.0f);
    EXPECT_EQ(other->distance.y, 3.0f);
    EXPECT_TRUE(other->isGaurd);
}

TEST_F(SkillComponentDataTest, AFailedLoadKeepsTheRowsWithoutASecondEmptyStep) {
    ASSERT_TRUE(steps.SetSkillComponentDataInfo(R"([{"id": 1}])"));
    EXPECT_FALSE(steps.SetSkillComponentDataInfo("[{"));
    ASSERT_NE(steps.GetSkillComponentInfo(1), nullptr);
    ASSERT_TRUE(steps.SetSkillComponentDataInfo(R"([{"id": 2}])"));
    EXPECT_EQ(steps.GetSkillComponentInfo(1), nullptr);
}

}  // namespace
