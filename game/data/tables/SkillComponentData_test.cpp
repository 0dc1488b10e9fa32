/*
 * Exercises the skill step table through its shared instance: the steps it is built with, what a
 * JSON load replaces, which row a lookup by id returns, and which defaults a sparse row keeps. The
 * fixture makes an engine for each test, and the tests count on the table then starting with its
 * built-in steps. Several checks read the engine's log, so lookups that miss come after the checks
 * that the log is empty.
 */
#include "game/data/tables/SkillComponentData.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/testing/TestEngine.h"

namespace {

using platform::LogLevel;

class SkillComponentDataTest : public ::testing::Test {
protected:
    // Must stay above `steps`: members are initialised in the order they are declared, so the
    // engine is already there when GetInstance is called.
    platform::testing::TestEngine engine;
    SkillComponentData& steps = SkillComponentData::GetInstance();
};

// Returns void because ASSERT_NE leaves the function with a plain return. On a null step only this
// helper ends; the calling test is marked failed but runs on.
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

    // The file has no row -1, so the lookup below can only find the step the load itself appended.
    ASSERT_TRUE(steps.SetSkillComponentDataInfo(R"([{"id": 10001, "animationName": "Blade_Atk1"}])"));
    ExpectEmptyStep(steps.GetSkillComponentInfo(-1));

    // A missing file leaves the empty step alone.
    ASSERT_TRUE(steps.SetSkillComponentDataInfo(""));
    ExpectEmptyStep(steps.GetSkillComponentInfo(-1));
    // This lookup also writes the warning that the next line looks for, so the two must stay in
    // this order.
    EXPECT_EQ(steps.GetSkillComponentInfo(10001), nullptr);
    EXPECT_TRUE(engine.Log().Contains(LogLevel::Warning, "Missing Skill Infomation: 10001"));
}

// Follows nextSkillID from `first`: the ids of the chain, in order.
std::vector<int> Chain(const SkillComponentData& steps, int first) {
    std::vector<int> ids;
    // The cap of 10 ends the walk if the data links a chain back into itself; the longest chain
    // expected below has 5 ids.
    for (int id = first; id != -1 && ids.size() < 10;) {
        const SkillComponentData::SkillComponentDataInfo* step = steps.GetSkillComponentInfo(id);
        // An id without a row cuts the list short, so the comparison with the expected chain fails
        // instead of the test reading through null.
        if (!step) break;
        ids.push_back(id);
        id = step->nextSkillID;
    }
    return ids;
}

TEST_F(SkillComponentDataTest, BuiltInStepsUntilTheLoad) {
    EXPECT_EQ(steps.GetSkillComponentInfo(10001)->nextSkillID, 10002);
    // Each list is the start id followed by the ids its links must lead to: 203 names 20001, and
    // so on to 20004, whose nextSkillID is -1. 400 and 401 run into the same four steps, so a tail
    // can be shared.
    const std::vector<std::vector<int>> chains = {
        {0, 10001, 10002, 10003, 10004},   {203, 20001, 20002, 20003, 20004},
        {300, 30001, 30002, 30003, 30004}, {400, 40001, 40002, 40003, 40004},
        {401, 40001, 40002, 40003, 40004}, {500, 50001, 50002, 50003},
        {11, 111, 112, 113, 114},          {9, 90},
    };
    for (const auto& chain : chains)
        EXPECT_EQ(Chain(steps, chain.front()), chain);
    // An id that is not in the table logs a warning, so an empty log shows that the walks met no
    // broken link.
    EXPECT_TRUE(engine.Log().Lines().empty());

    const auto* swallow = steps.GetSkillComponentInfo(0);
    EXPECT_EQ(swallow->name, "燕返");
    EXPECT_EQ(swallow->animationName, "Blade_Tsubamekaeshi_0");
    EXPECT_EQ(steps.GetSkillComponentInfo(10001)->animationName, "Blade_Tsubamekaeshi_1");
    EXPECT_EQ(steps.GetSkillComponentInfo(10004)->animationName, "_Blade_Tsu3");
    for (int id : Chain(steps, 0)) {
        const auto* step = steps.GetSkillComponentInfo(id);
        EXPECT_EQ(step->cdTimeMs, 1000);
        // The f matters: 0.7f and the double 0.7 are different values, and `power` is a float.
        EXPECT_EQ(step->power, 0.7f);
        EXPECT_EQ(step->useSP, 1);
        EXPECT_EQ(step->prefabName, "");
    }

    // Ids 11 and 20 are listed twice: the first wins.
    const auto* meditate = steps.GetSkillComponentInfo(11);
    EXPECT_EQ(meditate->name, "冥想");
    EXPECT_EQ(meditate->animationName, "_Blade_charge");
    EXPECT_EQ(meditate->cdTimeMs, 2500);
    // A negative useSP is kept as written, not raised to 0.
    EXPECT_EQ(meditate->useSP, -5);
    EXPECT_EQ(meditate->SelfApplyPrefabName, "_skill_011");
    EXPECT_EQ(steps.GetSkillComponentInfo(20)->name, "劍氣");
    EXPECT_EQ(steps.GetSkillComponentInfo(12)->name, "龍墜地");
    EXPECT_TRUE(steps.GetSkillComponentInfo(12)->isStun);
    EXPECT_TRUE(steps.GetSkillComponentInfo(13)->isKnock);
    EXPECT_EQ(steps.GetSkillComponentInfo(17)->name, "VKR51");
    // rfind with position 0 can match only at the very start, so a result of 0 means the name
    // begins with "MOB_".
    EXPECT_EQ(steps.GetSkillComponentInfo(14)->animationName.rfind("MOB_", 0), 0u);

    const auto* leap = steps.GetSkillComponentInfo(1);
    EXPECT_EQ(leap->name, "躍擊");
    EXPECT_EQ(leap->animationName, "Blade_JumpAtk");
    EXPECT_EQ(leap->cdTimeMs, 8000);
    EXPECT_EQ(leap->power, 1.55f);
    EXPECT_EQ(leap->useSP, 15);
    EXPECT_EQ(leap->SelfApplyPrefabName, "_skill_001");
    EXPECT_TRUE(leap->isKnock);
    EXPECT_EQ(leap->alpha, 40);
    EXPECT_EQ(leap->StunPower, 2.0f);  // what a step leaves out keeps the row default

    const auto* guard = steps.GetSkillComponentInfo(301);
    EXPECT_EQ(guard->name, "完全防禦");
    EXPECT_EQ(guard->animationName, "Blade_Issen2");
    EXPECT_EQ(guard->cdTimeMs, 1500);
    EXPECT_EQ(guard->SelfApplyPrefabName, "_skill_shield");
    EXPECT_TRUE(guard->isStun);
    EXPECT_EQ(guard->alpha, 0);

    // Song steps name their song by the whole part of their power.
    const std::pair<int, const char*> songs[] = {
        {100001, "火球詩歌"}, {100011, "補血詩歌"}, {100021, "爸富詩歌"}};
    for (size_t i = 0; i < 3; ++i) {
        const auto* song = steps.GetSkillComponentInfo(songs[i].first);
        EXPECT_EQ(song->name, songs[i].second);
        EXPECT_TRUE(song->isSong);
        // The cast drops any fraction, and the songs are listed in id order: index 0 is step
        // 100001, whose power must have the whole part 1, then 2 for 100011 and 3 for 100021.
        EXPECT_EQ(static_cast<int>(song->power), static_cast<int>(i) + 1);
        EXPECT_EQ(song->animationName, "_singCast");
        EXPECT_EQ(song->useSP, 20);
        EXPECT_EQ(song->cdTimeMs, 1500);
    }
    EXPECT_TRUE(steps.GetSkillComponentInfo(100001)->isKnock);
    EXPECT_EQ(steps.GetSkillComponentInfo(100001)->SelfApplyPrefabName, "_blue_song_hit");
    EXPECT_EQ(steps.GetSkillComponentInfo(100001)->TargetApplyPrefabName, "_blue_song_hit2");
    // From here on the ids are those that the stages of SongData's built-in songs name as their
    // skillID, so the two tables have to change together.
    EXPECT_EQ(steps.GetSkillComponentInfo(100002)->power, 20);
    EXPECT_EQ(steps.GetSkillComponentInfo(100003)->power, 10);
    EXPECT_EQ(steps.GetSkillComponentInfo(100012)->power, -15);
    for (int i = 0; i < 3; ++i) {
        // Steps 100022, 100023 and 100024 have no power of their own and carry buff 1, 2 and 3 in
        // turn.
        const auto* stage = steps.GetSkillComponentInfo(100022 + i);
        EXPECT_EQ(stage->power, 0);
        EXPECT_EQ(stage->buff, std::vector<int>{i + 1});
    }
    EXPECT_TRUE(engine.Log().Lines().empty());

    // A load replaces the built-in steps and does not merge with them: one row with id 7 is enough
    // to make 10001 and 0 disappear.
    ASSERT_TRUE(steps.SetSkillComponentDataInfo(R"([{"id": 7}])"));
    EXPECT_EQ(steps.GetSkillComponentInfo(10001), nullptr);
    EXPECT_EQ(steps.GetSkillComponentInfo(0), nullptr);
}

// A lookup takes the first match and the empty step is appended last, so a file can put its own
// row in place of step -1.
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
    EXPECT_EQ(step->minDistance(), 0.0f);
    EXPECT_EQ(step->maxDistance(), 6.0f);
    EXPECT_EQ(step->nextSkillID, -1);
    EXPECT_EQ(step->nextLearnLevel, 1);
    EXPECT_EQ(step->damageVolumeID, -1);
    EXPECT_TRUE(step->buff.empty());

    const SkillComponentData::SkillComponentDataInfo* other = steps.GetSkillComponentInfo(6);
    // A partly written distance keeps the other half's default: {"y": 3} changes the farthest from
    // 6 to 3 and leaves the nearest at 0.
    EXPECT_EQ(other->minDistance(), 0.0f);
    EXPECT_EQ(other->maxDistance(), 3.0f);
    EXPECT_TRUE(other->isGaurd);
}

// Text that does not parse gives a failed status and leaves the earlier rows in place, so step 1
// is still found until the next good load replaces it.
TEST_F(SkillComponentDataTest, AFailedLoadKeepsTheRowsWithoutASecondEmptyStep) {
    ASSERT_TRUE(steps.SetSkillComponentDataInfo(R"([{"id": 1}])"));
    EXPECT_FALSE(steps.SetSkillComponentDataInfo("[{"));
    ASSERT_NE(steps.GetSkillComponentInfo(1), nullptr);
    ASSERT_TRUE(steps.SetSkillComponentDataInfo(R"([{"id": 2}])"));
    EXPECT_EQ(steps.GetSkillComponentInfo(1), nullptr);
}

}  // namespace
