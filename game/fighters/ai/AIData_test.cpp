/*
 * Checks the behaviour table end to end: reading JSON text, looking rows up by id, matching
 * conditions and deriving seconds and song power. Each test gets a fresh engine, and with it an
 * empty table and log, from the fixture. The tests call Setup with inline text, then inspect the
 * table or the result of Find, and count log lines to tell a default result from a matched one.
 */
#include "game/fighters/ai/AIData.h"

#include <gtest/gtest.h>

#include "platform/testing/TestEngine.h"

namespace {

using platform::LogLevel;

// The engine must be declared before the reference to the table: members are initialised in order,
// and GetInstance asks the running engine for its single AIData.
class AIDataTest : public ::testing::Test {
protected:
    platform::testing::TestEngine engine;
    AIData& ai = AIData::GetInstance();
};

// A failed ASSERT leaves just this helper, not the calling test; it is there to protect the
// indexing that follows it.
void ExpectDefaultBehaviour(const AIData::AIDataInfo& row) {
    EXPECT_EQ(row.id, 0);
    ASSERT_EQ(row.content.size(), 1u);
    const AIData::AIDataCondition& c = row.content[0];
    EXPECT_TRUE(c.buff.empty());
    EXPECT_EQ(c.hp, 100);
    EXPECT_EQ(c.sp, 0);
    EXPECT_EQ(c.move, AIData::AIDataConditionMove::Close);
    EXPECT_FALSE(c.aim);
    EXPECT_EQ(c.apmMin, 10);
    EXPECT_EQ(c.apmMax, 50);
    ASSERT_EQ(c.skills.size(), 1u);
    EXPECT_EQ(c.skills[0].id, AIData::SkillSlot::Q);
    EXPECT_EQ(c.skills[0].target, AIData::AIDataSkillTarget::Nearest);
    EXPECT_EQ(c.skills[0].team, AIData::AIDataSkillTeam::Enemy);
    EXPECT_EQ(c.skills[0].songSec, 0);
    EXPECT_EQ(c.skills[0].songPower, 0);
}

TEST_F(AIDataTest, AMissingIdGivesAFreshDefaultEachTime) {
    EXPECT_TRUE(ai.table.empty());
    ExpectDefaultBehaviour(ai.Find(1));
    ExpectDefaultBehaviour(ai.Find(1));
    // Two lookups give two of each message, because the default row is built through the default
    // condition, which logs a line of its own.
    EXPECT_EQ(engine.Log().Count("cant find AIDataInfo, gen default"), 2);
    EXPECT_EQ(engine.Log().Count("cant find ai condition, gen default condition"), 2);
    EXPECT_TRUE(ai.table.empty());
}

TEST_F(AIDataTest, ReadsBehavioursInFileOrder) {
    // The second skill leaves out its team and the second condition nearly everything, so the text
    // also exercises the fields' initial values.
    ASSERT_TRUE(ai.Setup(R"([
        {"id": 2, "content": [
            {"buff": [12, 15], "hp": 30, "sp": -1, "move": 2, "aim": true, "apmMin": 40, "apmMax": 80,
             "skills": [{"id": 2, "target": 2, "team": 1}, {"id": 4, "target": 6, "songSec": 3, "songPower": 100}]},
            {"hp": 100}]},
        {"id": 3}])"));
    AIData::AIDataInfo row = ai.Find(2);
    ASSERT_EQ(row.content.size(), 2u);
    const AIData::AIDataCondition& first = row.content[0];
    EXPECT_EQ(first.buff, (std::vector<int>{12, 15}));
    EXPECT_EQ(first.sp, -1);
    EXPECT_EQ(first.move, AIData::AIDataConditionMove::KeepAtkDistance);
    EXPECT_TRUE(first.aim);
    ASSERT_EQ(first.skills.size(), 2u);
    EXPECT_EQ(first.skills[1].id, AIData::SkillSlot::T);
    EXPECT_EQ(first.skills[1].target, AIData::AIDataSkillTarget::Singer);
    // The team key is absent here, and the field's initial value is Ally.
    EXPECT_EQ(first.skills[1].team, AIData::AIDataSkillTeam::Ally);
    EXPECT_EQ(first.skills[1].songPower, 100);
    // Absent keys leave 0, the unnamed move.
    EXPECT_EQ(static_cast<int>(row.content[1].move), 0);
    EXPECT_TRUE(row.content[1].skills.empty());
    EXPECT_TRUE(ai.Find(3).content.empty());
    EXPECT_TRUE(engine.Log().Lines().empty());
}

TEST_F(AIDataTest, AnUnreadableTextIsAFailureForTheCallerAndKeepsTheTable) {
    ASSERT_TRUE(ai.Setup(R"([{"id": 1}])"));
    // The first text is valid JSON with a number where aim needs a boolean; the second breaks off
    // in the middle. Both must be refused without touching the row loaded above.
    for (const char* bad : {R"([{"id": 1, "content": [{"aim": 1}]}])", R"([{"id": 4, "content": )"}) {
        engine.Log().Clear();
        platform::Status status = ai.Setup(bad);
        EXPECT_FALSE(status) << bad;
        EXPECT_TRUE(engine.Log().AnyContains("aidata setup failed, table kept: ")) << bad;
        ASSERT_EQ(ai.table.size(), 1u);
    }
}

TEST_F(AIDataTest, TheFirstConditionThatHoldsRules) {
    // Each condition carries its own apmMin, which serves as a label for telling which one was
    // chosen.
    ASSERT_TRUE(ai.Setup(R"([{"id": 7, "content": [
        {"buff": [12, 15], "hp": 100, "apmMin": 1},
        {"hp": 50, "sp": 30, "apmMin": 2},
        {"hp": 50, "sp": -1, "apmMin": 3},
        {"hp": 80, "sp": 100, "apmMin": 4}]},
        {"id": 8, "content": [{"hp": 100, "sp": 0, "apmMin": 5}, {"hp": 100, "buff": [1], "apmMin": 6}]},
        {"id": 9, "content": []}])"));
    struct Case {
        int id, hp, sp;
        std::vector<int> buffs;
        int apmMin;  // names the condition; 10 is the default one
    } cases[] = {
        {7, 100, 100, {15, 3, 12}, 1},  // every buff carried, in any order
        {7, 100, 100, {12}, 10},        // one of two buffs is not enough
        {7, 50, 30, {12}, 2},           // both ceilings are inclusive
        {7, 50, 31, {}, 3},             // sp -1 takes any SP
        {7, 51, 100, {}, 4},            // 51 % is above the ceiling of 50
        {7, 81, 0, {}, 10},
        {8, 0, 0, {1}, 5},    // an unconditional first condition shadows the rest
        {9, 10, 10, {}, 10},  // no conditions at all
    };
    for (const Case& c : cases) {
        // Clearing the log makes the count below belong to this case alone.
        engine.Log().Clear();
        // Find returns a temporary row, which lives until the end of this statement;
        // FindAICondition returns by value, so the ruling outlives it.
        AIData::AIDataCondition ruling = ai.Find(c.id).FindAICondition(c.hp, c.sp, c.buffs);
        EXPECT_EQ(ruling.apmMin, c.apmMin) << "id " << c.id << " hp " << c.hp << " sp " << c.sp;
        EXPECT_EQ(engine.Log().Count("cant find ai condition, gen default condition"),
                  c.apmMin == 10 ? 1 : 0);
    }
}

TEST_F(AIDataTest, DerivedSecondsAndSongPower) {
    AIData::AIDataCondition c = AIData::AIDataInfo::genDefault();
    // The default figures are 10 and 50 actions per minute: 60 / 10 is 6 seconds and 60 / 50 is
    // 1.2.
    EXPECT_FLOAT_EQ(c.secPerActMin(), 6);
    EXPECT_FLOAT_EQ(c.secPerActMax(), 1.2f);
    AIData::AIDataSkill song;
    song.songSec = 4;
    song.songPower = -10;
    // The power is negative on purpose of the check: the rate comes out as its absolute value, 10
    // / 4.
    EXPECT_FLOAT_EQ(song.songPowerPerSec(), 2.5f);
    song.songSec = 3;
    song.songPower = 100;
    EXPECT_FLOAT_EQ(song.songPowerPerSec(), 100.0f / 3.0f);
    song.songSec = 0;
    EXPECT_FLOAT_EQ(song.songPowerPerSec(), 1);

    // A figure of 0 or less would divide by zero: the default condition's figure stands in, with a warning.
    engine.Log().Clear();
    c.apmMin = 0;
    c.apmMax = -5;
    EXPECT_FLOAT_EQ(c.secPerActMin(), 6);
    EXPECT_FLOAT_EQ(c.secPerActMax(), 1.2f);
    EXPECT_TRUE(engine.Log().AnyContains("ai condition apmMin 0 <= 0, use 10"));
    EXPECT_TRUE(engine.Log().AnyContains("ai condition apmMax -5 <= 0, use 50"));
}

TEST_F(AIDataTest, AMissingTextKeepsTheTable) {
    ASSERT_TRUE(ai.Setup(R"([{"id": 1}])"));
    // No text at all and a text of length zero are separate inputs to Setup, and both must succeed
    // with one warning and leave the loaded row.
    for (std::optional<std::string_view> text :
         {std::optional<std::string_view>{}, std::optional<std::string_view>{""}}) {
        engine.Log().Clear();
        EXPECT_TRUE(ai.Setup(text));
        EXPECT_EQ(engine.Log().Count("aidata setup null data"), 1);
        EXPECT_EQ(ai.table.size(), 1u);
    }
}

}  // namespace
