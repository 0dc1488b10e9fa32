/*
 * Runs the recorder against a test engine, checking the replies it finds, the size of its list and
 * the exact text it leaves in the file. Where a test needs earlier content, it writes the file
 * before the first recorder call, because that call loads the list.
 */
#include "game/server/ServerRecorder.h"

#include <gtest/gtest.h>

#include "game/server/SystemConfig.h"
#include "platform/testing/TestEngine.h"

namespace {

class ServerRecorderTest : public ::testing::Test {
protected:
    void Configure(const char* key, const char* value) { SystemConfig::instance().global.Set(key, value); }
    std::string FileText() { return engine->PersistentData().ReadText(ServerRecorder::FILE).value(); }

    // Built anew with the fixture for each test; the recorder's list lives in the engine, so it
    // starts unloaded each time.
    platform::testing::TestEngine engine;
};

TEST_F(ServerRecorderTest, FindsByFunctionAndParametersThenByFunction) {
    Configure("canRecordSameFunction", "false");
    ServerRecorder::Add("GetUserData", "{\"a\":1}", "first");
    ServerRecorder::Add("GetUserData", "{\"a\":2}", "second");
    ServerRecorder::Add("Login", "{}", "in");
    EXPECT_EQ(ServerRecorder::Get("GetUserData", "{\"a\":2}"), "second");
    EXPECT_EQ(ServerRecorder::Get("GetUserData", "{\"a\":3}"), "first");
    EXPECT_EQ(ServerRecorder::Get("Lottery", "{}"), "");
    EXPECT_EQ(FileText(), R"([{"function":"GetUserData","param":"{\"a\":1}","result":"first"},)"
                          R"({"function":"GetUserData","param":"{\"a\":2}","result":"second"},)"
                          R"({"function":"Login","param":"{}","result":"in"}])");
}

TEST_F(ServerRecorderTest, RecordsAFunctionOnceUnlessSameFunctionIsAllowed) {
    ServerRecorder::Add("Login", "{}", "in");
    // Other parameters but the same function: the lookup falls back to "in", so nothing is added.
    ServerRecorder::Add("Login", "{\"x\":1}", "again");
    EXPECT_EQ(ServerRecorder::records().size(), 1u);
    Configure("canRecordSameFunction", "false");
    // With the key at "false" the lookup is skipped, so one earlier record plus these two make
    // three.
    ServerRecorder::Add("Login", "{}", "in");
    ServerRecorder::Add("Login", "{}", "in");
    EXPECT_EQ(ServerRecorder::records().size(), 3u);  // duplicates included
}

TEST_F(ServerRecorderTest, LoadsTheFileOfAnEarlierRunUnlessTheMockFileIsStatic) {
    ASSERT_TRUE(engine->PersistentData().WriteText(
        ServerRecorder::FILE, R"([{"function":"Login","param":"{}","result":"saved"}])"));
    EXPECT_EQ(ServerRecorder::Get("Login", "{}"), "saved");

    Configure("isOfflineState", "true");
    Configure("isMockServerFileStatic", "true");
    // Had Load() read this empty array, the lookup below would give "" instead of "saved".
    ASSERT_TRUE(engine->PersistentData().WriteText(ServerRecorder::FILE, "[]"));
    ServerRecorder::Load();
    EXPECT_EQ(ServerRecorder::Get("Login", "{}"), "saved");  // the list stays as it was
}

TEST_F(ServerRecorderTest, AStaticMockFileStartsFromAnEmptyList) {
    Configure("isOfflineState", "true");
    Configure("isMockServerFileStatic", "true");
    ASSERT_TRUE(engine->PersistentData().WriteText(
        ServerRecorder::FILE, R"([{"function":"Login","param":"{}","result":"saved"}])"));
    EXPECT_EQ(ServerRecorder::Get("Login", "{}"), "");
    // The setting stops reading only: Add() still extends the list and writes it over the file.
    ServerRecorder::Add("Login", "{}", "new");
    EXPECT_EQ(ServerRecorder::Get("Login", "{}"), "new");
}

TEST_F(ServerRecorderTest, AnUnreadableFileIsKeptAsideAndTheListStartsEmpty) {
    // Valid JSON, but with a number where the record holds text, so converting it to records
    // fails.
    ASSERT_TRUE(engine->PersistentData().WriteText(ServerRecorder::FILE, R"([{"function":1}])"));
    EXPECT_EQ(ServerRecorder::Get("Login", "{}"), "");
    EXPECT_TRUE(engine.Log().AnyContains("cannot be read"));
    ServerRecorder::Add("Login", "{}", "in");
    // Add() has replaced the main file by now, so the old text survives only in this copy.
    EXPECT_EQ(engine->PersistentData().ReadText(std::string(ServerRecorder::FILE) + ".unreadable").value(),
              R"([{"function":1}])");
    EXPECT_EQ(FileText(), R"([{"function":"Login","param":"{}","result":"in"}])");
}

}  // namespace
