/*
 * Checks the settings record through ClientData and a test engine's data folder: what the first
 * use writes, what a partial or unreadable file turns into, and which default the visible-player
 * count takes. A test writes the file it needs and then reads the record through the caching
 * accessor. Where a test reads more than once, Reload drops the cached record first, because a
 * file changed after the first read is otherwise not looked at.
 */
#include "game/data/player/SystemSetting.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "game/data/player/ClientData.h"
#include "game/data/tables/ConfigIntData.h"
#include "platform/testing/TestEngine.h"

namespace {

// Compared as exact text, so key order, the null for PushID and the 0.0 form of the position all
// matter.
constexpr const char* kDefaultsText =
    R"({"Volumn_Background":50,"Volumn_System":75,"Volumn_CV":100,"graphicQuality":1,)"
    R"("visiblePlayerCount":15,"PushID":null,"isEnablePush":true,"isEnableLocalPush":true,)"
    R"("isShowAllyName":true,"isShowAllyNPCHP":false,"isShowEnemyName":true,"isShowEnemyHP":true,)"
    R"("lastPosInLobby":[0.0,0.0,0.0],"subscribedChannel":[],"CameraRotateSpeedSlider":50})";

// GoogleTest builds this fixture anew for each test, so the engine and its data folder are not
// shared between tests.
class SystemSettingTest : public ::testing::Test {
protected:
    std::string FileText() {
        auto text = engine->PersistentData().ReadText("SystemSetting");
        // The placeholder equals no expected text, so a missing file shows up plainly in a failed
        // comparison.
        return text ? *text : "<none>";
    }
    void WriteFile(const std::string& text) {
        // ASSERT_TRUE returns from this helper alone: a failed write marks the test as failed, but
        // the caller carries on.
        ASSERT_TRUE(engine->PersistentData().WriteText("SystemSetting", text));
    }
    // Forget the cached record so that the next read goes to the file again, as in a new process.
    ::SystemSetting& Reload() {
        // The reset ends the old record's life, so a reference taken before Reload must not be
        // used after it.
        ClientData::instance()._SystemSetting.reset();
        return ClientData::instance().SystemSetting();
    }

    platform::testing::TestEngine engine;
};

TEST_F(SystemSettingTest, FirstReadWithoutFileWritesEveryKeyWithItsDefault) {
    ::SystemSetting& setting = ClientData::instance().SystemSetting();
    // Nothing was saved explicitly; the first read alone has created the file.
    EXPECT_EQ(FileText(), kDefaultsText);
    EXPECT_EQ(setting.visiblePlayerCount, 15);
    EXPECT_FALSE(setting.PushID);

    // Later reads keep the record in memory and do not look at the file.
    WriteFile(R"({"Volumn_CV":1})");
    // Equal addresses show that the same object came back, not an equal copy read again.
    EXPECT_EQ(&ClientData::instance().SystemSetting(), &setting);
    EXPECT_EQ(setting.Volumn_CV, 100);
}

TEST_F(SystemSettingTest, PartialFileKeepsItsValuesAndIsCompletedBySaving) {
    WriteFile(R"({"Volumn_CV": 20})");
    ::SystemSetting& setting = ClientData::instance().SystemSetting();
    EXPECT_EQ(setting.Volumn_CV, 20);
    EXPECT_EQ(setting.Volumn_Background, 50);
    EXPECT_EQ(setting.CameraRotateSpeedSlider, 50);

    std::string expected = kDefaultsText;
    // 15 is the length of "Volumn_CV":100 with its quotes and colon, so the whole pair is swapped
    // and the rest of the text stays as it was.
    expected.replace(expected.find("\"Volumn_CV\":100"), 15, "\"Volumn_CV\":20");
    EXPECT_EQ(FileText(), expected);
}

TEST_F(SystemSettingTest, ChangesReachTheFileOnlyWhenSaved) {
    ::SystemSetting& setting = ClientData::instance().SystemSetting();
    setting.PushID = "reg-1";
    setting.lastPosInLobby = {1.5f, -2.0f, 0.1f};
    setting.subscribedChannel = {"world", "guild"};
    // Still the text written by the first read; the three assignments changed memory only.
    EXPECT_EQ(FileText(), kDefaultsText);

    ClientData::instance().SaveSystemSetting();
    const std::string saved = FileText();
    // The three neighbouring keys are matched as one run, which fixes the place of PushID as well
    // as its value.
    EXPECT_NE(saved.find(R"("visiblePlayerCount":15,"PushID":"reg-1","isEnablePush":true)"),
              std::string::npos);
    // The float 0.1f has to be written as 0.1, not as its widened double 0.10000000149011612.
    EXPECT_NE(saved.find(R"("lastPosInLobby":[1.5,-2.0,0.1])"), std::string::npos) << saved;

    ::SystemSetting& again = Reload();
    EXPECT_EQ(again.PushID, "reg-1");
    EXPECT_EQ(again.lastPosInLobby, (std::vector<float>{1.5f, -2.0f, 0.1f}));
    EXPECT_EQ(again.subscribedChannel, (std::vector<std::string>{"world", "guild"}));
    // Loading a complete file leaves its text unchanged.
    EXPECT_EQ(FileText(), saved);
}

TEST_F(SystemSettingTest, FileThatIsNoRecordStartsFromTheDefaults) {
    struct Case {
        const char* text;
        bool logged;
    };
    // Empty text and null count as no record and stay silent. The others are logged: broken JSON,
    // an array, a string for a number, null for a plain bool, and text after the object.
    const Case cases[] = {
        {"", false},
        {"null", false},
        {"not json", true},
        {"[1,2,3]", true},
        {R"({"Volumn_CV":"loud"})", true},
        {R"({"isEnablePush":null})", true},
        {R"({"Volumn_CV":20} trailing)", true},
    };
    for (const Case& c : cases) {
        WriteFile(c.text);
        // Cleared for each case, so that a warning from an earlier text cannot satisfy or spoil
        // this one.
        engine.Log().Clear();
        ::SystemSetting& setting = Reload();
        EXPECT_EQ(setting.Volumn_CV, 100) << c.text;
        EXPECT_EQ(engine.Log().AnyContains("SystemSetting is unreadable, using the defaults: "), c.logged)
            << c.text << "\n"
            << engine.Log().Dump();
        // The first use saves, which is what replaces the unreadable file.
        EXPECT_EQ(FileText(), kDefaultsText) << c.text;
    }
}

TEST_F(SystemSettingTest, PositionIsAlwaysThreeNumbers) {
    // Written before the first read, so no Reload is needed here; the second file is seen only
    // because of one.
    WriteFile(R"({"lastPosInLobby":[4]})");
    EXPECT_EQ(ClientData::instance().SystemSetting().lastPosInLobby, (std::vector<float>{4, 0, 0}));
    WriteFile(R"({"lastPosInLobby":[1,2,3,9]})");
    EXPECT_EQ(Reload().lastPosInLobby, (std::vector<float>{1, 2, 3}));
}

TEST_F(SystemSettingTest, VisiblePlayerCountDefaultFollowsTheGameSetting) {
    struct Case {
        std::optional<std::string> config;  // nothing: settings not loaded yet
        const char* file;
        int expected;
    };
    // The cases separate a missing setting (15) from a configured 0, and a file without the count
    // (20 from the setting) from a file that stores one (7 or 30).
    const Case cases[] = {
        {std::nullopt, "", 15},
        {R"([{"key":"other","content":3}])", "", 15},
        {R"([{"key":"visiblePlayerMaxCount","content":-1}])", "", 15},
        {R"([{"key":"visiblePlayerMaxCount","content":20}])", "", 20},
        {R"([{"key":"visiblePlayerMaxCount","content":0}])", "", 0},
        {R"([{"key":"visiblePlayerMaxCount","content":20}])", R"({"Volumn_CV":20})", 20},
        // A stored count wins, whatever the game setting says.
        {R"([{"key":"visiblePlayerMaxCount","content":20}])", R"({"visiblePlayerCount":7})", 7},
        {std::nullopt, R"({"visiblePlayerCount":30})", 30},
    };
    for (const Case& c : cases) {
        // Has to come before Reload, because the constructor asks for the setting at the moment
        // the record is made.
        ASSERT_TRUE(ConfigIntData::GetInstance().SetConfigIntDataInfo(c.config.value_or("")));
        WriteFile(c.file);
        EXPECT_EQ(Reload().visiblePlayerCount, c.expected)
            << c.config.value_or("<unloaded>") << " " << c.file;
    }
}

}  // namespace
