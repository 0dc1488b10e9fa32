/*
 * Exercises caption lookups, placeholder filling and the table that LanguageLoader keeps behind
 * them, from an enciphered LanguageTC.json on disk to merged entries and reverse maps. Tests
 * install the file with the master data builder and then let the loader read it, at its creation,
 * at a lookup or through InitLanguageFile. The empty-file warning serves as a count of reads that
 * found nothing. Order matters: once a table is loaded, a change on disk has no effect on lookups
 * until InitLanguageFile runs.
 */
#include "game/services/Caption.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/data/tables/LocalDatabase.h"
#include "game/server/BuildSettings.h"
#include "game/server/SystemConfig.h"
#include "game/services/LanguageLoader.h"
#include "platform/core/Files.h"
#include "platform/testing/TestEngine.h"
#include "tools/masterdata_builder/MasterDataBuilder.h"

namespace {

namespace fs = std::filesystem;
using platform::LogLevel;

// Relies on the CLIENT_SOURCE_DIR macro, which the build has to define as a string.
const fs::path kFixtures = fs::path(CLIENT_SOURCE_DIR) / "tests/fixtures/masterdata";
// Has to match the loader's message. With other wording the counts below would fail, but the
// checks that the message is absent would pass without testing anything.
constexpr const char* kEmptyFile = "language file is empty or null.";

class CaptionTest : public ::testing::Test {
protected:
    // The fixture caption table on the device, as an unpacked archive leaves it.
    void InstallCaptions() {
        InstallCaptions(platform::files::ReadText(kFixtures / "LanguageTC.json").value());
    }
    // Writes the table enciphered under the current build settings, into the directory the loader
    // reads. An ASSERT in a helper leaves only the helper, so after a failure here the calling
    // test still goes on.
    void InstallCaptions(const std::string& json) {
        ASSERT_TRUE(MasterDataBuilder::WriteEncipheredTables({{"LanguageTC.json", json}},
                                                             LocalDatabase::Dir(), BuildSettings::Current()));
    }
    void RemoveCaptions() { ASSERT_TRUE(platform::files::Delete(LocalDatabase::Dir() + "LanguageTC.json")); }

    platform::testing::TestEngine engine;
};

TEST_F(CaptionTest, LooksUpTextsAndTurnsBackslashNIntoLineFeeds) {
    InstallCaptions();
    struct Case {
        const char* key;
        std::string text;
    };
    // Of the backslash sequences in the caption text, backslash and n turn into a line feed while
    // backslash and t do not: the expected path holds one backslash followed by tmp.
    const Case cases[] = {
        {"gold", "金幣"},
        {"responseFailedOrDisconnect", "連線失敗\n請稍後再試"},           // backslash and n in the text
        {"error_response_failed_or_disconnect", "連線中斷\n請重新登入"},  // a JSON line-feed escape
        {"downloadPath", "儲存於 C:\\tmp"},                               // backslash and t stay
        {"Gold", "\"Gold\""},                                             // keys are case-sensitive
        {"nothing_like_this", "\"nothing_like_this\""},
        {"", "\"\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(Caption::Get(c.key), c.text);
    }
    // The unknown keys above must not count as a missing file.
    EXPECT_FALSE(engine.Log().AnyContains(kEmptyFile));
    // No lookup takes place here: gold has a caption, yet the key comes back quoted, four letters
    // and two quotes making six characters.
    EXPECT_EQ(Caption::GetEmptyCaption("gold"), "\"gold\"");
    EXPECT_EQ(Caption::GetEmptyCaption("gold").size(), 6u);
}

TEST_F(CaptionTest, FillsSingleDigitPlaceholdersInOnePass) {
    const std::vector<std::string> eleven = {"p0", "p1", "p2", "p3", "p4", "p5",
                                             "p6", "p7", "p8", "p9", "p10"};
    struct Case {
        const char* text;
        std::vector<std::string> params;
        const char* expected;
    };
    // A placeholder is an opening brace, one digit and a closing brace with nothing else between,
    // so {10} stays even with eleven parameters. An index past the list becomes empty, as {1} does
    // with one parameter. In {{0}} only the inner braces belong to the match, which leaves {x}.
    const Case cases[] = {
        {"{0} of {1}", {"3", "5"}, "3 of 5"},
        {"{0} of {1}", {"3"}, "3 of "},
        {"{1}{1}", {"a", "b"}, "bb"},
        {"{10}", eleven, "{10}"},
        {"{9}", eleven, "p9"},
        {"{a} { 1} {1 } {}", {"x", "y"}, "{a} { 1} {1 } {}"},
        {"{0}", {"{1}"}, "{1}"},  // replacements are not scanned again
        {"{{0}}", {"x"}, "{x}"},
        {"{2}-{0}", {"a", "b", "c", "unused"}, "c-a"},
        {"no placeholders", {"x"}, "no placeholders"},
        {"{0", {"x"}, "{0"},
        {"{０}", {"x"}, "{０}"},  // only ASCII digits count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Caption::FillPlaceholders(c.text, c.params), c.expected);
    }
}

TEST_F(CaptionTest, GetWithParametersFillsTheCaption) {
    InstallCaptions();
    EXPECT_EQ(Caption::Get("stageProgress", {"3", "5"}), "3 of 5");
    EXPECT_EQ(Caption::Get("stageStarsTwice", {"a", "b"}), "bb");
    EXPECT_EQ(Caption::Get("teamSlots", {"2"}), "2/{10}");
    EXPECT_EQ(Caption::Get("TaskInfo_battle_win", {"初始之森", "森林入口", "5"}),
              "在初始之森的森林入口獲勝 5 次");
    // A quoted key is returned as it is, and the parameters are dropped.
    EXPECT_EQ(Caption::Get("missing", {"x", "y"}), "\"missing\"");
    EXPECT_EQ(Caption::Get("missing", {}), "\"missing\"");
}

// With no table loaded, each lookup reads the file and warns again, so the count goes from 1 to 2.
// It stays at 2 after the file arrives, because that read succeeds.
TEST_F(CaptionTest, MissingFileGivesQuotedKeysAndIsTriedAgainAtEachLookup) {
    EXPECT_EQ(Caption::Get("gold"), "\"gold\"");
    EXPECT_EQ(engine.Log().Count(kEmptyFile), 1);
    EXPECT_TRUE(engine.Log().Contains(LogLevel::Warning, kEmptyFile));
    EXPECT_EQ(Caption::Get("gold", {"x"}), "\"gold\"");
    EXPECT_EQ(engine.Log().Count(kEmptyFile), 2);

    // The table arrives later (a download scene unpacks it): the next lookup finds it.
    InstallCaptions();
    EXPECT_EQ(Caption::Get("gold"), "金幣");
    EXPECT_EQ(engine.Log().Count(kEmptyFile), 2);
}

TEST_F(CaptionTest, EmptyFileCountsAsMissing) {
    // The file exists but holds an empty text, and it leads to the same warning as an absent one.
    InstallCaptions("");
    EXPECT_EQ(Caption::Get("gold"), "\"gold\"");
    EXPECT_EQ(engine.Log().Count(kEmptyFile), 1);
}

TEST_F(CaptionTest, LoadingAgainKeepsTheTableWhenTheFileIsGone) {
    InstallCaptions();
    LanguageLoader& loader = LanguageLoader::GetInstance();
    EXPECT_EQ(loader.GetCaption("gem"), "鑽石");
    // The table has to be in memory before the file goes; the failed reload then warns and leaves
    // the entries alone.
    RemoveCaptions();
    loader.InitLanguageFile();
    EXPECT_EQ(engine.Log().Count(kEmptyFile), 1);
    EXPECT_EQ(loader.GetCaption("gem"), "鑽石");
}

TEST_F(CaptionTest, TableThatIsNotAnObjectOfTextsKeepsThePreviousOne) {
    InstallCaptions();
    LanguageLoader& loader = LanguageLoader::GetInstance();
    EXPECT_EQ(loader.GetCaption("gold"), "金幣");
    // The texts fail in different ways: cut off, an array, a number as value, an object as value,
    // and a bare string. Each replaces the good file on disk, so the caption found afterwards can
    // only come from memory.
    for (const char* broken :
         {"{\"gold\": ", "[\"gold\"]", "{\"gold\": 5}", "{\"gold\": {\"a\": \"b\"}}", "\"gold\""}) {
        SCOPED_TRACE(broken);
        InstallCaptions(broken);
        // Cleared so that the message has to come from this round's load.
        engine.Log().Clear();
        loader.InitLanguageFile();
        EXPECT_TRUE(engine.Log().AnyContains("LanguageTC.json is not a JSON object of texts"));
        EXPECT_EQ(loader.GetCaption("gold"), "金幣");
    }
}

// An absent key or the exact text "true" makes the loader read when it is created. Other values,
// the capitalised "True" and the empty text among them, leave the reading to the first lookup.
TEST_F(CaptionTest, LoaderReadsAtCreationUnlessLocalStaticDataIsOtherThanTrue) {
    struct Case {
        const char* name;
        const char* value;  // null: the key is absent
        bool readsAtCreation;
    };
    const Case cases[] = {
        {"absent", nullptr, true}, {"true", "true", true}, {"false", "false", false},
        {"True", "True", false},   {"empty", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine for each row gives a new loader, so creation can be observed again under
        // that row's setting.
        platform::testing::TestEngine fresh;
        InstallCaptions();
        platform::OrderedTextMap& config = SystemConfig::instance().global;
        if (c.value)
            config.Set("isLocalStaticData", c.value);
        else
            config.Remove("isLocalStaticData");

        // The setting has to be in place before this call, which creates the loader; IsLoaded is
        // checked before any lookup could load the table.
        LanguageLoader& loader = LanguageLoader::GetInstance();
        EXPECT_EQ(loader.IsLoaded(), c.readsAtCreation);
        // Either way the first lookup has the table.
        EXPECT_EQ(loader.GetCaption("gold"), "金幣");
        EXPECT_TRUE(loader.IsLoaded());
        EXPECT_EQ(&LanguageLoader::GetInstance(), &loader);
    }
}

TEST_F(CaptionTest, MergedEntriesOverrideUntilTheNextLoad) {
    InstallCaptions();
    LanguageLoader& loader = LanguageLoader::GetInstance();
    ASSERT_EQ(loader.GetCaption("gold"), "金幣");
    loader.AddNewEntries(std::string(R"({"gold":"x","brandNew":"新"})"));
    EXPECT_EQ(loader.GetCaption("gold"), "x");
    EXPECT_EQ(loader.GetCaption("brandNew"), "新");
    EXPECT_EQ(loader.GetCaption("gem"), "鑽石");

    engine.Log().Clear();
    // The closing brace is missing, so this merge logs one warning and changes nothing. Null and
    // empty texts leave the table as it is too.
    loader.AddNewEntries(std::string(R"({"gold": "y")"));
    ASSERT_EQ(engine.Log().Lines().size(), 1u);
    EXPECT_EQ(engine.Log().Lines()[0].level, LogLevel::Warning);
    EXPECT_NE(engine.Log().Lines()[0].text, "");
    loader.AddNewEntries(std::nullopt);
    loader.AddNewEntries(std::string());
    EXPECT_EQ(loader.GetCaption("gold"), "x");

    // A load replaces the whole table instead of merging into it, so gold returns to the file's
    // text and brandNew is gone.
    loader.InitLanguageFile();
    EXPECT_EQ(loader.GetCaption("gold"), "金幣");
    EXPECT_EQ(loader.GetCaption("brandNew"), "\"brandNew\"");
}

// The merged entries count as a loaded table, so the lookup does not go to the file, and the zero
// count shows that no missing file was reported on the way.
TEST_F(CaptionTest, MergeWithoutATableStartsOne) {
    LanguageLoader& loader = LanguageLoader::GetInstance();
    loader.AddNewEntries(std::string(R"({"a":"x"})"));
    EXPECT_TRUE(loader.IsLoaded());
    EXPECT_EQ(loader.GetCaption("a"), "x");
    EXPECT_EQ(engine.Log().Count(kEmptyFile), 0);
}

TEST_F(CaptionTest, ReverseMapTakesTheFirstCaptionOfATextAndUsesUpTheList) {
    LanguageLoader& loader = LanguageLoader::GetInstance();
    std::vector<std::string> values = {"x", "y"};
    // Without a table, or with a null list, there is no map at all, which callers can tell from an
    // empty map.
    EXPECT_EQ(loader.GenerateRevMap(&values), std::nullopt);  // no table yet
    EXPECT_EQ(loader.GenerateRevMap(nullptr), std::nullopt);

    loader.AddNewEntries(std::string(R"({"first":"x","other":"z","second":"x","third":"y"})"));
    // Both first and second hold x; the map keeps first, and the clash is logged once. The call
    // changes the list in place: both x are taken out and only the text without a caption remains,
    // so a caller that still needs its list has to pass a copy. The caption y is not asked for and
    // stays out of the map.
    values = {"x", "x", "unknown"};
    auto reverse = loader.GenerateRevMap(&values);
    ASSERT_TRUE(reverse);
    EXPECT_EQ(reverse->size(), 1u);
    EXPECT_EQ(reverse->Get("x"), "first");
    EXPECT_EQ(values, std::vector<std::string>{"unknown"});
    EXPECT_EQ(engine.Log().Count("Reverse map of caption got ambiguity"), 1);
}

}  // namespace
