/*
 * Checks the built-in damage volumes field by field, then the default of the state flag in loaded
 * rows.
 */
#include "game/data/tables/DamageVolumeData.h"

#include <gtest/gtest.h>

#include "platform/testing/TestEngine.h"

namespace {

using platform::LogLevel;

TEST(DamageVolumeDataTest, BuiltInVolumes) {
    platform::testing::TestEngine engine;
    DamageVolumeData& volumes = DamageVolumeData::GetInstance();
    struct Expected {
        int id;
        int skillId;
        const char* prefabName;
    };
    const Expected rows[] = {
        {0, 0, "Small"},         {1, 1, "BallM"},       {2, 2, "Blade_ChargeAtk"}, {3, 12, "Blade_Atk2"},
        {4, 13, "Blade_Atk2"},   {5, 10, "Blade_Atk2"}, {6, 10, "Blade_Atk2"},     {7, 302, "Blade_Atk2"},
        {8, 1009, "Blade_Atk2"}, {9, 11, "Long"},       {10, 12, "BallM_Dragon"},  {11, 13, "Long"},
        {12, 200, "Mid"},        {13, 201, "BallS"},    {14, 202, "Mid"},          {15, 0, "Shot"},
        {16, 0, "Bomb"},         {300, 300, "Mid"},     {301, 301, "BallM"},       {303, 303, "BallM"},
        {304, 304, "Mid"},
    };
    for (const Expected& e : rows) {
        // Names the id in a failure message, as the checks below are the same for each row.
        SCOPED_TRACE(e.id);
        const DamageVolumeData::DamageVolumeDataInfo* row = volumes.GetDamageVolumeInfo(e.id);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->skillId, e.skillId);
        EXPECT_EQ(row->prefabName, e.prefabName);
        // Volume 16, the Bomb, is the one that does not follow the fighter.
        EXPECT_EQ(row->isAttachPlayer, e.id != 16);
        // No built-in row writes this flag, so true shows the default at work.
        EXPECT_TRUE(row->isDetectActorState);
        EXPECT_EQ(row->targetTeam, 0);
    }
    // Has to come before the misses below, which log warnings.
    EXPECT_TRUE(engine.Log().Lines().empty());
    // 302 is a skill id among the built-in volumes, not a volume id.
    EXPECT_EQ(volumes.GetDamageVolumeInfo(302), nullptr);
    EXPECT_TRUE(engine.Log().Contains(LogLevel::Warning, "Missing Damage Volume Infomation: 302"));
    // The built-in ids jump from 16 to 300.
    EXPECT_EQ(volumes.GetDamageVolumeInfo(17), nullptr);
}

TEST(DamageVolumeDataTest, AnAbsentStateFlagReadsTrue) {
    platform::testing::TestEngine engine;
    DamageVolumeData& volumes = DamageVolumeData::GetInstance();
    ASSERT_TRUE(volumes.SetDamageVolumeDataInfo(R"([{"id": 40}, {"id": 41, "isDetectActorState": false}])"));
    EXPECT_TRUE(volumes.GetDamageVolumeInfo(40)->isDetectActorState);
    EXPECT_FALSE(volumes.GetDamageVolumeInfo(41)->isDetectActorState);
    // The load dropped the built-in volumes, so id 0 is gone.
    EXPECT_EQ(volumes.GetDamageVolumeInfo(0), nullptr);
}

}  // namespace
