/*
 * Checks how the configuration is loaded, replaced or kept for different contents of "Global.txt".
 * The fixture supplies an engine with its own data folder, and each test writes the file before
 * the first `instance()` call, because that call does the loading. Tests that loop over several
 * texts make a further engine per pass, which `instance()` then uses in place of the fixture's.
 */
#include "game/server/SystemConfig.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/TestEngine.h"

namespace {

// Compared with the file character by character, so key order, the lack of spaces and the quoted
// "12326" and "false" all matter.
constexpr const char* kPreset =
    R"({"game_server_address":"localhost","game_server_port":"12326","isUseAssetBundle":"false",)"
    R"("isLocalStaticData":"false","game_server_protocol":"false"})";

class SystemConfigTest : public ::testing::Test {
protected:
    // Reads from the fixture's engine only; tests with a `fresh` engine must ask that one for its
    // folder.
    const platform::DataFolder& Folder() { return engine->PersistentData(); }
    std::string FileText() { return Folder().ReadText("Global.txt").value(); }

    platform::testing::TestEngine engine;
};

TEST_F(SystemConfigTest, FreshDeviceWritesThePresetAndForcesTheVersionInMemory) {
    SystemConfig& config = SystemConfig::instance();
    EXPECT_TRUE(config.IsLoaded());
    EXPECT_EQ(FileText(), kPreset);
    // The two forced keys come last because the preset lacks them, so setting them appends to its
    // five.
    const std::vector<std::string> keys = {"game_server_address", "game_server_port",     "isUseAssetBundle",
                                           "isLocalStaticData",   "game_server_protocol", "product_id",
                                           "game_server_version"};
    EXPECT_EQ(config.global.Keys(), keys);
    EXPECT_EQ(config.global.Get("product_id"), "mrvn_android");
    EXPECT_EQ(config.global.Get("game_server_version"), "0.8.2");
    EXPECT_TRUE(engine.Log().Contains(Folder().RootText() + "/Global.txt load nothing."));
    // Loaded once per engine.
    engine.Log().Clear();
    // With the log cleared first, any line written by this second call would show up below.
    SystemConfig::instance();
    EXPECT_TRUE(engine.Log().Lines().empty());
}

TEST_F(SystemConfigTest, EmptyTextOrExactlyABraceReplacesTheFile) {
    for (const char* text : {"", "{}"}) {
        // Without a new engine, the second pass would get the object loaded in the first and never
        // read its own text.
        platform::testing::TestEngine fresh;
        ASSERT_TRUE(fresh->PersistentData().WriteText("Global.txt", text));
        // Five preset entries plus the two forced ones.
        EXPECT_EQ(SystemConfig::instance().global.size(), 7u) << text;
        EXPECT_EQ(fresh->PersistentData().ReadText("Global.txt").value(), kPreset);
    }
}

TEST_F(SystemConfigTest, BracesWithSpacesAreKept) {
    ASSERT_TRUE(Folder().WriteText("Global.txt", " {} "));
    SystemConfig& config = SystemConfig::instance();
    EXPECT_EQ(FileText(), " {} ");
    // The text parses as an object without members, so no preset entry is filled in and only the
    // forced keys remain.
    EXPECT_EQ(config.global.Keys(), (std::vector<std::string>{"product_id", "game_server_version"}));
}

TEST_F(SystemConfigTest, FileValuesAndExtraKeysStayButTheVersionIsForced) {
    // Holds both forced keys with other values, lacks three preset keys and adds one that the
    // preset does not have.
    const std::string text =
        R"({"game_server_address":"10.0.0.9","game_server_port":"8080","game_server_version":"9.9.9",)"
        R"("product_id":"other","isOfflineState":"true"})";
    ASSERT_TRUE(Folder().WriteText("Global.txt", text));
    SystemConfig& config = SystemConfig::instance();
    EXPECT_EQ(config.global.Get("game_server_address"), "10.0.0.9");
    EXPECT_EQ(config.global.Get("isOfflineState"), "true");
    EXPECT_EQ(config.global.Get("game_server_version"), "0.8.2");
    EXPECT_EQ(config.global.Get("product_id"), "mrvn_android");
    // Five entries in the file stay five: the forced values overwrite existing keys, and missing
    // preset keys are not added.
    EXPECT_EQ(config.global.size(), 5u);
    // The file still says "9.9.9", since forcing changes the map alone.
    EXPECT_EQ(FileText(), text);
}

TEST_F(SystemConfigTest, AFileThatIsNotAFlatObjectOfTextsFallsBackToThePresetUntouched) {
    // In turn: no JSON at all, an array, a number as value, a nested object, a null value, and a
    // second object after the first.
    for (const char* text : {"nonsense", "[]", R"({"game_server_port":12326})", R"({"a":{"b":"c"}})",
                             R"({"a":null})", "{} {}"}) {
        platform::testing::TestEngine fresh;
        ASSERT_TRUE(fresh->PersistentData().WriteText("Global.txt", text));
        SystemConfig& config = SystemConfig::instance();
        EXPECT_EQ(config.global.Get("game_server_address"), "localhost") << text;
        EXPECT_EQ(config.global.Get("game_server_port"), "12326");
        EXPECT_EQ(config.global.Get("game_server_version"), "0.8.2");
        EXPECT_EQ(config.global.size(), 7u);
        EXPECT_TRUE(fresh.Log().AnyContains("Global.txt is not a flat JSON object of texts")) << text;
        // Unlike the empty text and "{}", a rejected text is not overwritten by the preset.
        EXPECT_EQ(fresh->PersistentData().ReadText("Global.txt").value(), text);
    }
}

TEST_F(SystemConfigTest, OnlyTheDevSettingHasAPreset) {
    EXPECT_EQ(SystemConfig::GenerateConfig("dev").size(), 5u);
    EXPECT_TRUE(SystemConfig::GenerateConfig("release").empty());
    EXPECT_TRUE(SystemConfig::GenerateConfig("").empty());
}

TEST_F(SystemConfigTest, LoadConfigFromUrlEndsOnItsFirstStep) {
    platform::Task task = SystemConfig::LoadConfigFromURL();
    // Creating the task runs nothing; the first step reaches the end and returns false.
    EXPECT_FALSE(task.IsDone());
    EXPECT_FALSE(task.Step());
    EXPECT_TRUE(task.IsDone());
}

}  // namespace
