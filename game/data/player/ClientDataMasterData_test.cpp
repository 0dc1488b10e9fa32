// ClientData::SetupMasterData: the fixed load order, missing and broken table files, a second load.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game/data/player/ClientData.h"
#include "game/data/tables/LocalDatabase.h"
#include "game/server/BuildSettings.h"
#include "game/services/LanguageLoader.h"
#include "game/testing/MasterTableCases.h"
#include "platform/core/Files.h"
#include "platform/testing/TestEngine.h"
#include "tools/masterdata_builder/MasterDataBuilder.h"

namespace {

namespace fs = std::filesystem;
using platform::LogLevel;

std::string Encipher(const std::string& json) {
    return MasterDataBuilder::EncipherTable(json, BuildSettings::Current()).value();
}

// Every table served with one row keyed by `key`.
void ServeAll(int key) {
    for (const MasterTableCase& table : MasterTableCases())
        LocalDatabase::AddTable(table.file, Encipher(table.rows(key)));
}

TEST(SetupMasterDataTest, LoadsEveryTable) {
    platform::testing::TestEngine engine;
    ServeAll(5);
    ASSERT_TRUE(ClientData::SetupMasterData());
    for (const MasterTableCase& table : MasterTableCases())
        EXPECT_TRUE(table.has(5)) << table.file;
}

TEST(SetupMasterDataTest, ATableThatFailsStopsTheLoadThere) {
    const auto& tables = MasterTableCases();
    for (size_t failing = 0; failing < tables.size(); ++failing) {
        SCOPED_TRACE(tables[failing].file);
        platform::testing::TestEngine engine;
        ServeAll(1);
        ASSERT_TRUE(ClientData::SetupMasterData());
        ServeAll(2);
        LocalDatabase::AddTable(tables[failing].file, Encipher("[{\"id\": 2"));

        platform::Status status = ClientData::SetupMasterData();
        ASSERT_FALSE(status);
        const std::string file = tables[failing].file;
        EXPECT_EQ(status.error().rfind(file + ": ", 0), 0u) << status.error();
        EXPECT_TRUE(engine.Log().AnyContains("Master data load stopped at " + file + ": "));
        for (size_t i = 0; i < tables.size(); ++i) {
            const bool loaded = i < failing;
            EXPECT_EQ(tables[i].has(2), loaded) << tables[i].file;
            EXPECT_EQ(tables[i].has(1), !loaded) << tables[i].file;
        }
    }
}

TEST(SetupMasterDataTest, ATableThatCannotBeDecipheredFails) {
    platform::testing::TestEngine engine;
    LocalDatabase::AddTable("Item.json", Encipher("[{\"id\": 3}]"));
    LocalDatabase::AddTable("Card.json", "this is no cipher text");
    platform::Status status = ClientData::SetupMasterData();
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error(), "Card.json: cannot be deciphered");
    EXPECT_NE(ItemData::GetInstance().GetItemInfo(3), nullptr);
    // Weapon.json was missing, so the weapon table is unset; the cards keep their built-in rows.
    EXPECT_FALSE(WeaponData::GetInstance().GetTable());
    EXPECT_EQ(CardData::GetInstance().GetTable()->size(), 5u);
}

TEST(SetupMasterDataTest, MissingFilesLeaveTablesUnset) {
    platform::testing::TestEngine engine;
    ASSERT_TRUE(ClientData::SetupMasterData());
    // Built-in rows are gone as well.
    EXPECT_FALSE(WeaponData::GetInstance().GetTable());
    EXPECT_FALSE(ArmorData::GetInstance().GetTable());
    EXPECT_FALSE(CardData::GetInstance().GetTable());
    EXPECT_FALSE(ExpCurveData::GetInstance().GetTable());
    EXPECT_FALSE(LobbyNPCData::GetInstance().GetTable());
    EXPECT_FALSE(SkillData::GetInstance().GetSkillInfos());
    EXPECT_EQ(SongData::GetInstance().GetSongInfo(1), nullptr);
    EXPECT_EQ(DamageVolumeData::GetInstance().GetDamageVolumeInfo(0), nullptr);
    // The behaviour table keeps its list, and the skill steps keep the empty step.
    EXPECT_TRUE(engine.Log().Contains(LogLevel::Warning, "aidata setup null data"));
    EXPECT_TRUE(AIData::GetInstance().table.empty());
    EXPECT_NE(SkillComponentData::GetInstance().GetSkillComponentInfo(-1), nullptr);
    EXPECT_EQ(ConfigIntData::GetInstance().GetConfig("serialRange"), -1);
    EXPECT_TRUE(engine.Log().Contains(LogLevel::Warning, "Config still not initialize."));
}

TEST(SetupMasterDataTest, AFileThatGoesMissingUnsetsItsTableOnTheNextLoad) {
    platform::testing::TestEngine engine;
    auto tables = MasterDataBuilder::ReadTables(fs::path(CLIENT_SOURCE_DIR) / "tests/fixtures/masterdata");
    ASSERT_TRUE(tables) << tables.error();
    ASSERT_TRUE(
        MasterDataBuilder::WriteEncipheredTables(*tables, LocalDatabase::Dir(), BuildSettings::Current()));
    ASSERT_TRUE(ClientData::SetupMasterData());
    ASSERT_TRUE(WeaponData::GetInstance().GetTable());
    ASSERT_FALSE(AIData::GetInstance().table.empty());

    for (const char* file : {"Weapon.json", "AI.json", "QuestData/AreaInfo.json"})
        ASSERT_TRUE(platform::files::Delete(LocalDatabase::Dir() + file)) << file;
    ASSERT_TRUE(ClientData::SetupMasterData());
    EXPECT_FALSE(WeaponData::GetInstance().GetTable());
    EXPECT_EQ(AreaInfoData::GetInstance().GetAreaInfoInfo(8000001), nullptr);
    EXPECT_FALSE(AIData::GetInstance().table.empty());
    EXPECT_TRUE(ArmorData::GetInstance().GetTable());
}

TEST(SetupMasterDataTest, TheFixtureSetLoadsWhole) {
    platform::testing::TestEngine engine;
    auto tables = MasterDataBuilder::ReadTables(fs::path(CLIENT_SOURCE_DIR) / "tests/fixtures/masterdata");
    ASSERT_TRUE(tables) << tables.error();
    ASSERT_TRUE(
        MasterDataBuilder::WriteEncipheredTables(*tables, LocalDatabase::Dir(), BuildSettings::Current()));
    platform::Status status = ClientData::SetupMasterData();
    ASSERT_TRUE(status) << status.error();

    EXPECT_EQ(WeaponData::GetInstance().GetWeaponDataInfo(1000001)->name, "鐵大劍");
    EXPECT_EQ(WeaponData::GetInstance().GetWeaponDataInfo(1001), nullptr);
    EXPECT_EQ(ConfigIntData::GetInstance().GetConfig("serialRange"), 1000000);
    EXPECT_EQ(ConfigStringData::GetInstance().GetConfig("goldIconName"), "ICON_GOLD");
    EXPECT_EQ(SerialDataInfo::GetDataTypeByID(1000001), ClientData::DataType::Weapon);
    EXPECT_EQ(SerialDataInfo::GetDataTypeByID(10000001), ClientData::DataType::Item);
    EXPECT_EQ(SerialDataInfo::GetDataTypeByID(9000001), ClientData::DataType::NPC);
    EXPECT_EQ(AreaInfoData::GetInstance().GetAreaInfoInfo(8000002)->prevArea, std::vector<int>{8000001});
    EXPECT_EQ(AIData::GetInstance().Find(2).content.size(), 2u);
    EXPECT_EQ(NPCData::GetInstance().GetNPCDataInfo(9000002)->shieldTypeParam, (std::vector<int>{1, 2}));
    EXPECT_EQ(TaskData::GetInstance().GetTaskDataInfo(3)->preTask, 1);
    EXPECT_EQ(TaskData::GetInstance().GetTaskDataInfos(TaskData::TaskType::Daily).size(), 2u);
    EXPECT_EQ(SocialAnimationData::GetInstance().GetConfig(2), "Social_Bow");
    EXPECT_EQ(LobbyNPCData::GetInstance().GetLobbyNPCDataInfo(2)->story, "npc_arena");
    EXPECT_EQ(UpgradeCostTypeData::GetInstance().GetUpgradeCostTypeInfo(1, 3)->consumeGold, 400);
    EXPECT_NE(SkillComponentData::GetInstance().GetSkillComponentInfo(-1), nullptr);
    EXPECT_FALSE(engine.Log().AnyContains("Master data load stopped"));
}

TEST(SetupMasterDataTest, ASecondLoadReplacesTheTablesButNotTheCaptions) {
    platform::testing::TestEngine engine;
    LocalDatabase::AddTable("LanguageTC.json", Encipher(R"({"Hello": "first"})"));
    ServeAll(1);
    ASSERT_TRUE(ClientData::SetupMasterData());
    EXPECT_EQ(LanguageLoader::GetInstance().GetCaption("Hello"), "first");

    LocalDatabase::AddTable("LanguageTC.json", Encipher(R"({"Hello": "second"})"));
    ServeAll(2);
    ASSERT_TRUE(ClientData::SetupMasterData());
    EXPECT_EQ(LanguageLoader::GetInstance().GetCaption("Hello"), "first");
    for (const MasterTableCase& table : MasterTableCases()) {
        EXPECT_TRUE(table.has(2)) << table.file;
        EXPECT_FALSE(table.has(1)) << table.file;
    }
}

}  // namespace
