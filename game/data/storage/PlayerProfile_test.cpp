/*
 * Checks how the profile file and the map in memory follow each other on first use. A test plants
 * a file, or none, in the engine's data folder, and the first PlayerProfile::instance() call then
 * loads it, so the planting has to come before that call. Results are read from globalValue and
 * from the file itself, and the "save file" log lines show how often it was written.
 */
#include "game/data/storage/PlayerProfile.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "platform/core/Json.h"
#include "platform/testing/TestEngine.h"

namespace {

// Listed in the order in which the defaults are added. The tests compare whole key lists with it,
// so a new default has to go in at the same place here, and the literal counts of 30 and 31 change
// with it.
const std::vector<std::string> kDefaultKeys = {
    "CB_Name",   "CB_Team",   "CB_Gender",   "CB_Hair",   "CB_HairColor", "CB_Eyes",
    "CB_Hat",    "CB_Cloth",  "CB_Leggings", "CB_Hands",  "CB_Boots",     "CB_Weapon",
    "CB_MaxHP",  "CB_ATK",    "CB_ResPVP",   "CB_Card1",  "CB_Card2",     "CB_Card3",
    "CB_Card4",  "CB_Card5",  "CB_Card6",    "CB_Card7",  "CB_Card8",     "CB_Card9",
    "CB_Card10", "SkillID_Q", "SkillID_W",   "SkillID_E", "SkillID_R",    "SkillID_T",
};

class PlayerProfileTest : public ::testing::Test {
protected:
    const platform::DataFolder& Folder() { return engine->PersistentData(); }
    std::string FileText() { return Folder().ReadText("PlayerProfile.txt").value(); }
    std::vector<std::string> FileKeys() {
        std::vector<std::string> keys;
        // The order checks need a JSON type that keeps the order of the file; one that sorted its
        // keys would put CB_ATK first.
        auto json = platform::ParseJson(FileText());
        for (auto it = json->begin(); it != json->end(); ++it)
            keys.push_back(it.key());
        return keys;
    }
    // Each successful save logs this line once, so the count is the number of times the profile
    // was written.
    int SaveLines() { return engine.Log().Count("save file " + Folder().RootText() + "/PlayerProfile.txt"); }

    platform::testing::TestEngine engine;
};

TEST_F(PlayerProfileTest, FreshDeviceGetsEveryDefaultInOrder) {
    PlayerProfile& profile = PlayerProfile::instance();
    EXPECT_TRUE(profile.IsLoaded());
    EXPECT_EQ(profile.globalValue.Keys(), kDefaultKeys);
    EXPECT_EQ(kDefaultKeys.size(), 30u);
    EXPECT_EQ(FileKeys(), kDefaultKeys);
    // Created as "{}" first, then saved with the defaults.
    EXPECT_EQ(SaveLines(), 2);

    const std::string name = profile.globalValue.Get("CB_Name");
    std::smatch m;
    // Has to hold before m[1] is read below.
    ASSERT_TRUE(std::regex_match(name, m, std::regex("Guest([0-9]+)"))) << name;
    const int number = std::stoi(m[1]);
    EXPECT_GE(number, 1);
    // Range(1, 9999) excludes its upper bound.
    EXPECT_LE(number, 9998);

    struct Expected {
        const char* key;
        const char* value;
    };
    for (const Expected& e : {Expected{"CB_Team", "0"},
                              {"CB_Eyes", "0"},
                              {"CB_Hat", "2000000"},
                              {"CB_Cloth", "2100000"},
                              {"CB_Leggings", "2200000"},
                              {"CB_Hands", "2300000"},
                              {"CB_Boots", "2400000"},
                              {"CB_Weapon", "1000000"},
                              {"CB_MaxHP", "45000"},
                              {"CB_ATK", "3400"},
                              {"CB_ResPVP", "0"},
                              {"CB_Card10", "0"},
                              {"SkillID_R", "0"},
                              {"SkillID_T", "999999"}})
        EXPECT_EQ(profile.globalValue.Get(e.key), e.value) << e.key;
}

TEST_F(PlayerProfileTest, EmptyFileIsCreatedAndFilled) {
    // An empty file is handled like a missing one, not as broken JSON, and so it gets filled.
    ASSERT_TRUE(Folder().WriteText("PlayerProfile.txt", ""));
    EXPECT_EQ(PlayerProfile::instance().globalValue.size(), 30u);
    EXPECT_EQ(FileKeys().size(), 30u);
}

TEST_F(PlayerProfileTest, ANameAloneKeepsItsValueAndGainsTheOtherDefaults) {
    // CB_Name is also the first default, so the finished file has the usual key order.
    ASSERT_TRUE(Folder().WriteText("PlayerProfile.txt", R"({"CB_Name":"Aster"})"));
    PlayerProfile& profile = PlayerProfile::instance();
    EXPECT_EQ(profile.globalValue.Get("CB_Name"), "Aster");
    EXPECT_EQ(profile.globalValue.size(), 30u);
    EXPECT_EQ(FileKeys(), kDefaultKeys);
    EXPECT_EQ(platform::ParseJson(FileText())->at("CB_Name"), "Aster");
}

TEST_F(PlayerProfileTest, KeysOfTheFileKeepTheirPlaceAndExtraKeysStay) {
    // CB_Weapon is skipped when the defaults are added, because it is already there. That leaves
    // 29 new keys after the 2 from the file, 31 in all.
    ASSERT_TRUE(Folder().WriteText("PlayerProfile.txt", R"({"Custom":"x","CB_Weapon":"1000007"})"));
    PlayerProfile& profile = PlayerProfile::instance();
    EXPECT_EQ(profile.globalValue.Keys()[0], "Custom");
    EXPECT_EQ(profile.globalValue.Keys()[1], "CB_Weapon");
    EXPECT_EQ(profile.globalValue.Keys()[2], "CB_Name");
    EXPECT_EQ(profile.globalValue.Get("CB_Weapon"), "1000007");
    EXPECT_EQ(profile.globalValue.size(), 31u);
}

TEST_F(PlayerProfileTest, ACompleteProfileIsNotSavedAgain) {
    // With all default keys present CheckField adds nothing and returns false, so Load does not
    // save.
    platform::Json complete = platform::Json::object();
    for (const auto& key : kDefaultKeys)
        complete[key] = "7";
    // Pretty-printed: a save would make it compact.
    ASSERT_TRUE(Folder().WriteText("PlayerProfile.txt", complete.dump(2)));
    // Called just for its effect: the first use loads the file.
    PlayerProfile::instance();
    EXPECT_EQ(SaveLines(), 0);
    EXPECT_EQ(FileText(), complete.dump(2));
    EXPECT_EQ(PlayerProfile::instance().globalValue.Get("CB_Name"), "7");
}

TEST_F(PlayerProfileTest, CheckFieldKnowsOnlyTheKxDefaults) {
    PlayerProfile& profile = PlayerProfile::instance();
    // Clears the map in memory but not the file, so CheckField has all the defaults to add again.
    profile.globalValue.clear();
    EXPECT_FALSE(profile.CheckField("other"));
    EXPECT_FALSE(profile.CheckField(""));
    EXPECT_TRUE(profile.globalValue.empty());
    EXPECT_TRUE(profile.CheckField("kx"));
    // The call before has added all the keys, so this one finds nothing missing.
    EXPECT_FALSE(profile.CheckField("kx"));
}

TEST_F(PlayerProfileTest, SaveWritesTheMapInItsOrder) {
    PlayerProfile& profile = PlayerProfile::instance();
    profile.globalValue.clear();
    // "b" goes in before "a", so sorted output would fail the check.
    profile.globalValue.Set("b", "2");
    profile.globalValue.Set("a", "1");
    profile.Save();
    EXPECT_EQ(FileText(), R"({"b":"2","a":"1"})");
}

TEST_F(PlayerProfileTest, AFileThatIsNotAFlatObjectOfTextsIsLeftAlone) {
    // In turn: no JSON at all, an array, and objects whose value is a number, a nested object or
    // null. Values that are not texts are refused, not converted.
    for (const char* text : {"not json", "[\"CB_Name\"]", R"({"CB_Name":5})", R"({"CB_Name":{"a":"b"}})",
                             R"({"CB_Name":null})"}) {
        // A new engine in each round brings an empty folder and a profile that is not loaded yet.
        // It stands in for the fixture's engine as long as it lives.
        platform::testing::TestEngine fresh;
        ASSERT_TRUE(fresh->PersistentData().WriteText("PlayerProfile.txt", text));
        PlayerProfile& profile = PlayerProfile::instance();
        EXPECT_TRUE(profile.IsLoaded());
        EXPECT_EQ(profile.globalValue.Keys(), kDefaultKeys) << text;
        EXPECT_TRUE(fresh.Log().AnyContains("PlayerProfile.txt is not a flat JSON object of texts")) << text;
        // The file must still hold the planted text, although the map in memory now has the
        // defaults.
        EXPECT_EQ(fresh->PersistentData().ReadText("PlayerProfile.txt").value(), text);
    }
}

TEST_F(PlayerProfileTest, EachEngineLoadsItsOwnProfile) {
    // Changes the map without saving it. The last check therefore shows that the first engine's
    // object was found again, since a reload would bring back the "Guest" name.
    PlayerProfile::instance().globalValue.Set("CB_Name", "Changed");
    {
        // Becomes the current engine until the end of this block; its own profile gets a "Guest"
        // name.
        platform::testing::TestEngine other;
        EXPECT_NE(PlayerProfile::instance().globalValue.Get("CB_Name"), "Changed");
    }
    EXPECT_EQ(PlayerProfile::instance().globalValue.Get("CB_Name"), "Changed");
}

}  // namespace
