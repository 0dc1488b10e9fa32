/*
 * Tests the per-area stage cache by writing enciphered stage files into the master data folder and
 * asking for them. Changing a file between requests shows which answers come from the cache and
 * which from a new read. Each test has its own engine, and with it its own cache.
 */
#include "game/data/tables/StageInfoData.h"

#include <gtest/gtest.h>

#include <string>

#include "game/data/tables/LocalDatabase.h"
#include "game/server/BuildSettings.h"
#include "platform/core/Files.h"
#include "platform/testing/TestEngine.h"
#include "tools/masterdata_builder/MasterDataBuilder.h"

namespace {

using platform::LogLevel;
using Star = StageInfoData::StarConditionType;

// Writes an area's stage file into the unpacked master data, enciphered as the archive holds it.
void WriteArea(int area, const std::string& json) {
    const std::string path = LocalDatabase::Dir() + "QuestData/" + std::to_string(area) + ".json";
    ASSERT_TRUE(platform::files::CreateFolders(LocalDatabase::Dir() + "QuestData"));
    ASSERT_TRUE(platform::files::WriteText(
        path, MasterDataBuilder::EncipherTable(json, BuildSettings::Current()).value()));
}

// The name goes into the JSON unescaped, so it must not contain quotes or backslashes. Star
// conditions 6 and 1 are read back as Pass and ClearanceMinutes.
std::string OneStage(int id, const std::string& name) {
    return R"([{"id": )" + std::to_string(id) + R"(, "name": ")" + name + R"(", "cost": 5,
               "starCondition": [6, 1], "conditionParam2": [3], "conditionRewards": [{"id": 7, "amount": 2}]}])";
}

TEST(StageInfoDataTest, AnAreaIsReadOnceAndKeptWhileOthersAreAskedFor) {
    platform::testing::TestEngine engine;
    WriteArea(3, OneStage(1, "first"));
    const auto* stage = StageInfoData::GetStageInfo(3, 1);
    ASSERT_NE(stage, nullptr);
    EXPECT_EQ(stage->name, "first");
    EXPECT_EQ(stage->cost, 5);
    EXPECT_EQ(stage->starCondition, (std::vector<Star>{Star::Pass, Star::ClearanceMinutes}));
    EXPECT_EQ(stage->conditionParam2, std::vector<int>{3});
    EXPECT_TRUE(stage->conditionParam3.empty());
    ASSERT_EQ(stage->conditionRewards.size(), 1u);
    EXPECT_EQ(stage->conditionRewards[0].amount, 2);

    WriteArea(3, OneStage(1, "rewritten"));
    WriteArea(4, OneStage(9, "other"));
    // Selects another area, so the next request for area 3 has to find its list in the cache
    // again.
    EXPECT_NE(StageInfoData::GetStageInfo(4, 9), nullptr);
    // The same address, not just equal content: the list was neither read again nor moved when
    // area 4 was added.
    EXPECT_EQ(StageInfoData::GetStageInfo(3, 1), stage);
    EXPECT_EQ(stage->name, "first");
    EXPECT_EQ(StageInfoData::GetStageInfo(3, 2), nullptr);
    ASSERT_NE(StageInfoData::GetStageInfos(3), nullptr);
    EXPECT_EQ(StageInfoData::GetStageInfos(3)->size(), 1u);

    // Forcing a load reads the file again.
    StageInfoData::ForceLoadStages(3);
    // Looked up anew because the forced load replaced the list that `stage` pointed into.
    EXPECT_EQ(StageInfoData::GetStageInfo(3, 1)->name, "rewritten");
}

TEST(StageInfoDataTest, MissingEmptyAndUnreadableFilesAreAskedForAgain) {
    platform::testing::TestEngine engine;
    // Neither request leaves anything in the cache for area 5, which is why the file written next
    // is picked up without a forced load.
    EXPECT_EQ(StageInfoData::GetStageInfos(5), nullptr);
    EXPECT_EQ(StageInfoData::GetStageInfo(5, 1), nullptr);
    WriteArea(5, OneStage(1, "late"));
    ASSERT_NE(StageInfoData::GetStageInfos(5), nullptr);
    EXPECT_EQ(StageInfoData::GetStageInfo(5, 1)->name, "late");

    // An empty list is cached but has no stages.
    WriteArea(6, "[]");
    EXPECT_EQ(StageInfoData::GetStageInfos(6), nullptr);

    WriteArea(7, R"([{"id": "one"}])");
    EXPECT_EQ(StageInfoData::GetStageInfos(7), nullptr);
    // The message names the row and the field, here the id of row 0, which holds text where a
    // number is expected.
    EXPECT_TRUE(engine.Log().AnyContains("StageInfoDataInfo[0].id: expected integer, got string"));
    WriteArea(7, OneStage(2, "mended"));
    EXPECT_EQ(StageInfoData::GetStageInfo(7, 2)->name, "mended");

    // A failed read leaves no area selected, not the one asked for before.
    WriteArea(8, "[{");
    // Asks for id 2 because area 7, selected just before, has a stage 2: a selection left over
    // from it would return "mended" here instead of null.
    EXPECT_EQ(StageInfoData::GetStageInfo(8, 2), nullptr);
    EXPECT_TRUE(engine.Log().AnyContains("StageInfoDataInfo: not JSON: "));
}

}  // namespace
