/*
 * Follows the device record from update to file and back: the ids an update sets, the exact JSON
 * saved, and what a missing, partial or unreadable file loads as. It also checks the file's mode
 * and that the ids stay out of the log. Files the record would not write itself are put straight
 * into the data folder.
 */
#include "game/data/storage/LocalDataCacheObject.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/testing/TestEngine.h"

namespace {

class LocalDataCacheObjectTest : public ::testing::Test {
protected:
    // Set before a test body runs, because UpdateLocalDataCache copies the identifier at the time
    // of the call.
    LocalDataCacheObjectTest() { engine->Device().uniqueIdentifier = "device-42"; }
    platform::testing::TestEngine engine;
};

TEST_F(LocalDataCacheObjectTest, UpdateTakesTheIdsAndTheDeviceIdentifier) {
    LocalDataCacheObject record;
    record.UpdateLocalDataCache("seq-1", "P-0001");
    EXPECT_EQ(record.seqID, "seq-1");
    EXPECT_EQ(record.publicID, "P-0001");
    EXPECT_EQ(record.deviceID, "device-42");

    // Starting over with a new account keeps the device and clears both ids.
    record.UpdateLocalDataCache("", "");
    EXPECT_EQ(record.seqID, "");
    EXPECT_EQ(record.publicID, "");
    EXPECT_EQ(record.deviceID, "device-42");
}

TEST_F(LocalDataCacheObjectTest, SavedAsJsonWithItsThreeKeysInOrder) {
    LocalDataCacheObject record;
    record.UpdateLocalDataCache("seq-1", "P-0001");
    ASSERT_TRUE(record.SaveLocalDataCache());
    // Comparing the whole text fixes the key order and rules out extra keys.
    EXPECT_EQ(*engine->PersistentData().ReadText("userDataCache"),
              R"({"seqID":"seq-1","deviceID":"device-42","publicID":"P-0001"})");

    auto loaded = LocalDataCacheObject::LoadLocalDataCache();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->seqID, "seq-1");
    EXPECT_EQ(loaded->deviceID, "device-42");
    EXPECT_EQ(loaded->publicID, "P-0001");
}

TEST_F(LocalDataCacheObjectTest, AbsentIdsReadAsEmpty) {
    // One known key is enough for a record; the ids left out keep their empty defaults.
    ASSERT_TRUE(engine->PersistentData().WriteText("userDataCache", R"({"deviceID":"d"})"));
    auto loaded = LocalDataCacheObject::LoadLocalDataCache();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->seqID, "");
    EXPECT_EQ(loaded->deviceID, "d");
}

TEST_F(LocalDataCacheObjectTest, MissingFileIsNoRecord) {
    EXPECT_FALSE(LocalDataCacheObject::LoadLocalDataCache());
}

TEST_F(LocalDataCacheObjectTest, UnreadableFileIsNoRecordAndLeftAsItIs) {
    // Covers broken JSON, JSON that is no object, ids that are numbers, and text after a good
    // object. In the fifth text seqID is valid and deviceID alone spoils the record.
    for (const char* text : {"not json", "[]", "\"text\"", R"({"seqID":5})",
                             R"({"seqID":"a","deviceID":7})", R"({"seqID":"a"} trailing)"}) {
        ASSERT_TRUE(engine->PersistentData().WriteText("userDataCache", text));
        // Cleared so that the warning found below comes from this text.
        engine.Log().Clear();
        EXPECT_FALSE(LocalDataCacheObject::LoadLocalDataCache()) << text;
        EXPECT_TRUE(engine.Log().AnyContains("userDataCache is not a device record")) << engine.Log().Dump();
        // A failed load must not replace the file with defaults, unlike the settings record.
        EXPECT_EQ(*engine->PersistentData().ReadText("userDataCache"), text);
    }
}

TEST_F(LocalDataCacheObjectTest, TheRecordIsForItsOwnerOnlyAndItsContentStaysOutOfTheLog) {
    LocalDataCacheObject record;
    record.UpdateLocalDataCache("seq-secret-7", "P-0001");
    ASSERT_TRUE(record.SaveLocalDataCache());
    record.UpdateLocalDataCache("seq-secret-8", "P-0002");
    ASSERT_TRUE(record.SaveLocalDataCache());  // a replaced file keeps the mode
    struct stat info {};
    // The mode comes from the file system itself; masking with 0777 drops the file type bits, and
    // 0600 is read and write for the owner alone.
    ASSERT_EQ(stat(engine->PersistentData().PathOf("userDataCache").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // The text breaks off right after the id, so the parse error arises next to a value that its
    // message must not quote.
    ASSERT_TRUE(engine->PersistentData().WriteText("userDataCache", R"({"seqID":"seq-secret-9",)"));
    EXPECT_FALSE(LocalDataCacheObject::LoadLocalDataCache());
    // The log was not cleared in between, so this covers both saves and the failed load.
    EXPECT_FALSE(engine.Log().AnyContains("seq-secret")) << engine.Log().Dump();
}

}  // namespace
