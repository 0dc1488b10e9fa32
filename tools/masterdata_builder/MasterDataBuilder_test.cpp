/*
 * Checks the table builder from both ends: the fixture folder is built into an archive, unzipped
 * and deciphered back to its source text, while small temporary folders and hand-made settings
 * exercise the choice of files, the key handling and the failures. The fixture test also fixes the
 * exact list and order of the tables, so adding or removing a fixture table means changing
 * kExpectedTables too.
 */
#include "tools/masterdata_builder/MasterDataBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/server/DeEncode.h"
#include "platform/core/Base64.h"
#include "platform/core/Files.h"
#include "platform/core/Zip.h"
#include "platform/testing/TestEngine.h"

namespace {

namespace fs = std::filesystem;

// CLIENT_SOURCE_DIR is a macro the build has to define; it makes the path independent of the
// folder the test is started from.
const fs::path kFixtures = fs::path(CLIENT_SOURCE_DIR) / "tests/fixtures/masterdata";

// Every table the client loads, the captions and the per-area files, each of which the client reads by
// exactly this name.
const char* const kExpectedTables[] = {
    "AI.json",
    "Armor.json",
    "Banner.json",
    "BasicAddition.json",
    "Buff.json",
    "Card.json",
    "ConfigInt.json",
    "ConfigString.json",
    "DamageVolume.json",
    "EnhanceValue.json",
    "ExpCurve.json",
    "Item.json",
    "LanguageTC.json",
    "LoadingBanner.json",
    "LobbyNPC.json",
    "NPC.json",
    "Passive.json",
    "PlayerLevel.json",
    "Prescription.json",
    "QualityValue.json",
    "QuestData/8000001.json",
    "QuestData/AreaInfo.json",
    "QuestData/Script/testStage.json",
    "Skill.json",
    "SkillComponent.json",
    "SocialAnimation.json",
    "Song.json",
    "Task.json",
    "UpgradeCostType.json",
    "Weapon.json",
};

TEST(MasterDataBuilderTest, EveryFixtureTableIsStoredEncipheredUnderItsRelativeName) {
    const BuildSettings settings;
    auto archive = MasterDataBuilder::BuildFromFolder(kFixtures, settings);
    ASSERT_TRUE(archive) << archive.error();
    auto entries = platform::ReadZipFromMemory(*archive);
    ASSERT_TRUE(entries) << entries.error();

    std::vector<std::string> names;
    for (const platform::ZipEntry& entry : *entries) {
        SCOPED_TRACE(entry.name);
        names.push_back(entry.name);
        // Entry bytes are the characters of the Base64 text, so they are copied into a string as
        // they are before decoding.
        const std::string stored(entry.bytes.begin(), entry.bytes.end());
        EXPECT_TRUE(platform::Base64Decode(stored)) << "stored as strict Base64 text";
        // The key and vector are written out here instead of being taken from settings, so a
        // change to the defaults in BuildSettings makes this comparison fail.
        EXPECT_EQ(DeEncode::Decrypt(stored, "18302915384120863851930427581046", "3095128460517290"),
                  platform::files::ReadText(kFixtures / entry.name).value());
    }
    // Comparing whole vectors checks the order as well as the set: names go by byte value with the
    // folder included, which puts "QuestData/8000001.json" before "QuestData/AreaInfo.json".
    EXPECT_EQ(names, std::vector<std::string>(std::begin(kExpectedTables), std::end(kExpectedTables)));

    // The same tables give the same bytes, so the published fingerprint only moves when the data does.
    EXPECT_EQ(MasterDataBuilder::BuildFromFolder(kFixtures, settings).value(), *archive);
}

TEST(MasterDataBuilderTest, UsesTheConfiguredKeyAndVector) {
    BuildSettings settings;
    settings.localDataKey = "11112222333344445555666677778888";
    settings.localDataIV = "8765432109876543";
    auto cipher = MasterDataBuilder::EncipherTable("[{\"id\":1}]", settings);
    ASSERT_TRUE(cipher);
    EXPECT_EQ(DeEncode::Decrypt(*cipher, settings.localDataKey, settings.localDataIV), "[{\"id\":1}]");
    const BuildSettings defaults;
    // Without this check the test would also pass if EncipherTable ignored its settings and
    // Decrypt ignored its arguments.
    EXPECT_NE(DeEncode::Decrypt(*cipher, defaults.localDataKey, defaults.localDataIV), "[{\"id\":1}]");

    // The key is still the valid one set above, so the five-character vector alone causes the
    // failure.
    settings.localDataIV = "short";
    EXPECT_FALSE(MasterDataBuilder::EncipherTable("[]", settings));
}

TEST(MasterDataBuilderTest, ReadsOnlyJsonFilesAndRefusesBrokenOnes) {
    platform::testing::TempFolder folder("builder");
    ASSERT_TRUE(platform::files::WriteText(folder.Path() / "Item.json", "[]"));
    ASSERT_TRUE(platform::files::WriteText(folder.Path() / "README.txt", "notes"));
    ASSERT_TRUE(platform::files::CreateFolders(folder.Path() / "QuestData"));
    ASSERT_TRUE(platform::files::WriteText(folder.Path() / "QuestData/1.json", "[{\"id\":1}]"));
    auto tables = MasterDataBuilder::ReadTables(folder.Path());
    ASSERT_TRUE(tables) << tables.error();
    ASSERT_EQ(tables->size(), 2u);
    // README.txt is left out, and the file in the sub-folder carries its folder in the name,
    // joined with '/'.
    EXPECT_EQ((*tables)[0], (MasterDataBuilder::Table{"Item.json", "[]"}));
    EXPECT_EQ((*tables)[1], (MasterDataBuilder::Table{"QuestData/1.json", "[{\"id\":1}]"}));

    // The text stops in the middle of an object, so the file is readable but doesn't parse. It
    // stays in the folder and also makes the Build call below fail.
    ASSERT_TRUE(platform::files::WriteText(folder.Path() / "QuestData/2.json", "[{\"id\":"));
    auto broken = MasterDataBuilder::ReadTables(folder.Path());
    ASSERT_FALSE(broken);
    EXPECT_NE(broken.error().find("QuestData/2.json"), std::string::npos) << broken.error();

    EXPECT_FALSE(MasterDataBuilder::ReadTables(folder.Path() / "missing"));
    EXPECT_FALSE(
        MasterDataBuilder::Build(folder.Path(), folder.Path() / "out/clientData.zip", BuildSettings()));
    // The failed Build stopped while reading the tables, before anything was written.
    EXPECT_FALSE(platform::files::Exists(folder.Path() / "out/clientData.zip"));
}

}  // namespace
