/*
 * Compares the built-in songs field by field with a table of expected values, then loads a
 * one-song file and checks that it replaces them. The order matters: the log must still be empty
 * after the built-in lookups, because the later lookup of a replaced song writes a warning.
 */
#include "game/data/tables/SongData.h"

#include <gtest/gtest.h>

#include "platform/testing/TestEngine.h"

namespace {

using platform::LogLevel;

// Holds only what differs between the stages of a song; target is given once per song, and the
// values shared by all stages are written into the loop.
struct Stage {
    int threshold;
    int skillID;
    const char* chargePrefabName;
};

TEST(SongDataTest, FourBuiltInSongs) {
    platform::testing::TestEngine engine;
    SongData& songs = SongData::GetInstance();

    const SongData::SongDataInfo* none = songs.GetSongInfo(0);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->name, "無");
    EXPECT_EQ(none->BPM, 0);
    EXPECT_EQ(none->audioName, "");
    // Tests that the list is absent, not merely empty: the row has no "songSkill" key, so the
    // optional stays unset.
    EXPECT_FALSE(none->songSkill);

    struct Expected {
        int id;
        const char* name;
        int type;
        int target;
        std::vector<Stage> stages;
    };
    const Expected expected[] = {
        {1,
         "火球詩歌",
         0,
         0,
         {{0, 100002, "_blue_song"}, {30, 100003, "_skill_counter"}, {100, 100002, "_skill_counter"}}},
        {2, "補血詩歌", 1, 1, {{0, 100012, ""}, {50, 100012, ""}, {100, 100012, ""}}},
        {3, "爸富詩歌", 2, 1, {{20, 100022, ""}, {40, 100023, ""}, {60, 100024, ""}}},
    };
    for (const Expected& e : expected) {
        // Adds the song id to failure messages, which would otherwise look alike for all three
        // songs.
        SCOPED_TRACE(e.id);
        const SongData::SongDataInfo* song = songs.GetSongInfo(e.id);
        ASSERT_NE(song, nullptr);
        EXPECT_EQ(song->name, e.name);
        EXPECT_EQ(song->type, e.type);
        EXPECT_EQ(song->audioName, "bpm180");
        EXPECT_EQ(song->BPM, 180);
        EXPECT_EQ(song->icon, "icon");
        ASSERT_TRUE(song->songSkill);
        // Asserted, not just expected, because the loop below indexes the song's stages by the
        // expected count.
        ASSERT_EQ(song->songSkill->size(), e.stages.size());
        for (size_t i = 0; i < e.stages.size(); ++i) {
            const SongData::SongSkillDataInfo& stage = (*song->songSkill)[i];
            EXPECT_EQ(stage.threshold, e.stages[i].threshold);
            EXPECT_EQ(stage.skillID, e.stages[i].skillID);
            EXPECT_EQ(stage.chargePrefabName, e.stages[i].chargePrefabName);
            EXPECT_EQ(stage.target, e.target);
            EXPECT_EQ(stage.functionID, 1);
            EXPECT_EQ(stage.functionParam, std::vector<float>{0});
            EXPECT_TRUE(stage.isDirect);
        }
    }
    EXPECT_TRUE(engine.Log().Lines().empty());

    ASSERT_TRUE(songs.SetSongDataInfo(R"([{"id": 7, "songSkill": [{"threshold": 5}]}])"));
    EXPECT_EQ(songs.GetSongInfo(2), nullptr);
    EXPECT_TRUE(engine.Log().Contains(LogLevel::Warning, "Missing Song Infomation: 2"));
    const SongData::SongSkillDataInfo& loaded = songs.GetSongInfo(7)->songSkill->front();
    // The file gives the stage only a threshold, so this is the field's own default.
    EXPECT_TRUE(loaded.isDirect);
    EXPECT_EQ(loaded.chargePrefabName, "");
}

}  // namespace
