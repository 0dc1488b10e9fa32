/*
 * Checks flags against the files they leave in a test engine's data folder: defaults, stored text,
 * caching and refused keys. The tests make their own engines, so files and cached texts do not
 * carry over from one to another.
 */
#include "game/data/storage/ClientFlag.h"

#include <gtest/gtest.h>

#include "platform/testing/TestEngine.h"

using platform::testing::TestEngine;

TEST(ClientFlag, AnUnsetKeyReadsZeroAndMakesTheFolder) {
    TestEngine engine;
    EXPECT_FALSE(engine->PersistentData().Exists("ClientFlags"));
    EXPECT_EQ(ClientFlag::Get("EquipCardSortType"), 0);
    EXPECT_EQ(ClientFlag::GetStr("EquipCardSortType"), "");
    // A read is enough to create the folder.
    EXPECT_TRUE(engine->PersistentData().Exists("ClientFlags"));
}

TEST(ClientFlag, ValuesAreStoredAsTheirTextAlone) {
    struct Case {
        int value;
        const char* text;
    };
    for (Case c : {Case{2, "2"}, Case{-1, "-1"}, Case{0, "0"}}) {
        // A new engine for each value starts with an empty folder and an empty cache.
        TestEngine engine;
        ClientFlag::Set("SNSFriendListSortType", c.value);
        // Reads the file directly, past the flag cache.
        EXPECT_EQ(*engine->PersistentData().ReadText("ClientFlags/SNSFriendListSortType"), c.text);
        EXPECT_EQ(ClientFlag::Get("SNSFriendListSortType"), c.value);
        EXPECT_EQ(ClientFlag::GetStr("SNSFriendListSortType"), c.text);
    }
}

TEST(ClientFlag, TextFlagsShareTheNameSpace) {
    TestEngine engine;
    ClientFlag::SetStr("story", "");
    EXPECT_EQ(ClientFlag::GetStr("story"), "");
    // The file exists but holds no digits, so the number falls back to 0.
    EXPECT_EQ(ClientFlag::Get("story"), 0);
    ClientFlag::SetStr("story", "x1");
    EXPECT_EQ(ClientFlag::Get("story"), 0);  // not a number
}

TEST(ClientFlag, ReadsComeFromTheCacheUntilASet) {
    TestEngine engine;
    ClientFlag::Set("ItemOverviewAscendingSort", 1);
    EXPECT_EQ(ClientFlag::Get("ItemOverviewAscendingSort"), 1);
    // Changed behind the cache's back: the cached text still answers.
    ASSERT_TRUE(engine->PersistentData().WriteText("ClientFlags/ItemOverviewAscendingSort", "7"));
    EXPECT_EQ(ClientFlag::Get("ItemOverviewAscendingSort"), 1);
    // Replaces the 7 in the file and drops the cached 1, so the next Get loads 5.
    ClientFlag::Set("ItemOverviewAscendingSort", 5);
    EXPECT_EQ(ClientFlag::Get("ItemOverviewAscendingSort"), 5);
}

TEST(ClientFlag, KeysThatAreNoPlainFileNameAreRefused) {
    TestEngine engine;
    for (const char* key : {"", "../escape", "a/b", "a\\b", "..", "/abs"}) {
        engine.Log().Clear();
        ClientFlag::Set(key, 3);
        EXPECT_EQ(ClientFlag::Get(key), 0) << key;
        EXPECT_EQ(ClientFlag::GetStr(key), "") << key;
        // Set, Get and GetStr each log one refusal, which makes three for a key.
        EXPECT_EQ(engine.Log().Count(std::string("ClientFlag refused key \"") + key + "\""), 3) << key;
    }
    // "../escape" would have landed beside the ClientFlags folder, in the root of the data folder.
    EXPECT_FALSE(engine->PersistentData().Exists("escape"));
    EXPECT_EQ(engine->PersistentData().ListFiles("ClientFlags").size(), 0u);
}
