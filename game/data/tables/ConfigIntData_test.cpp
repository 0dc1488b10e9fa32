// Both setting tables: ConfigIntData and ConfigStringData.
#include "game/data/tables/ConfigIntData.h"

#include <gtest/gtest.h>

#include "game/data/tables/ConfigStringData.h"
#include "platform/testing/TestEngine.h"

namespace {

using platform::LogLevel;

// Members are built in the order written, so the engine must come first: GetInstance asks for it.
// Each test gets a fixture of its own.
class GameSettingsTest : public ::testing::Test {
protected:
    platform::testing::TestEngine engine;
    ConfigIntData& ints = ConfigIntData::GetInstance();
    ConfigStringData& texts = ConfigStringData::GetInstance();
};

TEST_F(GameSettingsTest, BeforeTheLoad) {
    EXPECT_EQ(ints.GetConfig("serialRange"), -1);
    EXPECT_EQ(texts.GetConfig("UserTreatyURL"), "");
    // One warning from each table, in the same words; the lookup itself must not add its
    // missing-key warning.
    EXPECT_EQ(engine.Log().Count("Config still not initialize."), 2);
    EXPECT_FALSE(engine.Log().AnyContains("Cannot find config"));
}

TEST_F(GameSettingsTest, LookupsAndFallbacks) {
    // The row zero has no content and reads as the default 0, while stored holds the very number
    // used for a missing key.
    ASSERT_TRUE(ints.SetConfigIntDataInfo(
        R"([{"key": "timeZone", "content": 8}, {"key": "stored", "content": -1}, {"key": "zero"}])"));
    ASSERT_TRUE(texts.SetConfigStringDataInfo(
        R"([{"key": "goldIconName", "content": "ICON_GOLD"}, {"key": "blank", "content": ""}])"));

    struct IntCase {
        const char* key;
        int value;
        bool warns;
    };
    // Keys match by exact case: timeZone gives 8, TimeZone and timezone give -1. The results for
    // stored and TimeZone are equal, and just the warning tells them apart.
    for (const IntCase& c : {IntCase{"timeZone", 8, false},
                             {"stored", -1, false},
                             {"zero", 0, false},
                             {"TimeZone", -1, true},
                             {"timezone", -1, true},
                             {"", -1, true}}) {
        // Emptied for each case, so that a warning from the one before cannot pass for this one's.
        engine.Log().Clear();
        EXPECT_EQ(ints.GetConfig(c.key), c.value) << c.key;
        EXPECT_EQ(engine.Log().Contains(LogLevel::Warning, std::string("Cannot find config: ") + c.key),
                  c.warns)
            << c.key;
    }
    struct TextCase {
        const char* key;
        const char* value;
        bool warns;
    };
    // A blank text that is stored and a missing key likewise differ in the warning alone.
    for (const TextCase& c : {TextCase{"goldIconName", "ICON_GOLD", false},
                              {"blank", "", false},
                              {"GoldIconName", "", true},
                              {"gemIconName", "", true}}) {
        engine.Log().Clear();
        EXPECT_EQ(texts.GetConfig(c.key), c.value) << c.key;
        EXPECT_EQ(engine.Log().Contains(LogLevel::Warning, std::string("Cannot find config: ") + c.key),
                  c.warns)
            << c.key;
    }
    EXPECT_FALSE(engine.Log().Contains("Config still not initialize."));
}

TEST_F(GameSettingsTest, RowsMadeInCode) {
    ConfigIntData::ConfigIntDataInfo row("serialRange", 1000000);
    EXPECT_EQ(row.key, "serialRange");
    EXPECT_EQ(row.content, 1000000);
    ConfigStringData::ConfigStringDataInfo text("BGM_8_Lobby", "bgm_lobby");
    EXPECT_EQ(text.content, "bgm_lobby");
}

TEST_F(GameSettingsTest, AnEmptyLoadMakesThemUninitialisedAgain) {
    ASSERT_TRUE(ints.SetConfigIntDataInfo(R"([{"key": "a", "content": 1}])"));
    // The load of empty text succeeds but unsets the table instead of leaving it with no rows, so
    // the next lookup reports an uninitialised config, not a missing key.
    ASSERT_TRUE(ints.SetConfigIntDataInfo(""));
    EXPECT_EQ(ints.GetConfig("a"), -1);
    EXPECT_TRUE(engine.Log().Contains(LogLevel::Warning, "Config still not initialize."));
}

}  // namespace
