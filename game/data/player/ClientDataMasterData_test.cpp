// ClientData::SetupMasterData: the fixed load order, missing and broken table files, a second load.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "game/data/player/ClientData.h"
#include "game/data/tables/LocalDatabase.h"
#include "game/data/tables/StageInfoData.h"
#include "game/server/BuildSettings.h"
#include "game/services/LanguageLoader.h"
#include "game/testing/MasterTableCases.h"
#include "platform/core/Files.h"
#include "platform/testing/TestEngine.h"
#include "tools/masterdata_builder/MasterDataBuilder.h"

namespace {

namespace fs = std::filesystem;
using platform::LogLevel;

// Uses the same build settings as the enciphered fixture sets below, so that the load can decipher
// the text.
std::string Encipher(const std::string& json) {
    return MasterDataBuilder::EncipherTable(json, BuildSettings::Current()).value();
}

// Every table served with one row keyed by `key`.
void ServeAll(int key) {
    // Serving a file again replaces its earlier text, which lets a test call this with a second
    // key to prepare a reload.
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

// Breaks one table at a time, after a good load with key 1. Tables before the broken one must hold
// row 2, and the broken one and those after it must still hold row 1. With the fourth table
// broken, the first three are new and the rest old.
TEST(SetupMasterDataTest, ATableThatFailsStopsTheLoadThere) {
    // The position in this list is compared with the position of the failure, so the cases must
    // stand in the same order as the load list.
    const auto& tables = MasterTableCases();
    for (size_t failing = 0; failing < tables.size(); ++failing) {
        SCOPED_TRACE(tables[failing].file);
        // A new engine for each round, so the rows left by the previous failure cannot satisfy the
        // checks.
        platform::testing::TestEngine engine;
        ServeAll(1);
        ASSERT_TRUE(ClientData::SetupMasterData());
        ServeAll(2);
        // The JSON breaks off inside the first row. It deciphers well and fails only in the
        // table's set operation, which must then leave the old rows alone.
        LocalDatabase::AddTable(tables[failing].file, Encipher("[{\"id\": 2"));

        platform::Status status = ClientData::SetupMasterData();
        ASSERT_FALSE(status);
        const std::string file = tables[failing].file;
        // Searching backwards from position 0 can match only at the start, so this checks that the
        // error begins with the file name.
        EXPECT_EQ(status.error().rfind(file + ": ", 0), 0u) << status.error();
        EXPECT_TRUE(engine.Log().AnyContains("Master data load stopped at " + file + ": "));
        for (size_t i = 0; i < tables.size(); ++i) {
            const bool loaded = i < failing;
            EXPECT_EQ(tables[i].has(2), loaded) << tables[i].file;
            EXPECT_EQ(tables[i].has(1), !loaded) << tables[i].file;
        }
    }
}

// Card.json comes fourth in the order, so the item, weapon and armour steps have run by the time
// the load stops.
TEST(SetupMasterDataTest, ATableThatCannotBeDecipheredFails) {
    platform::testing::TestEngine engine;
    // A row with nothing but an id is enough for the table to accept it.
    LocalDatabase::AddTable("Item.json", Encipher("[{\"id\": 3}]"));
    LocalDatabase::AddTable("Card.json", "this is no cipher text");
    platform::Status status = ClientData::SetupMasterData();
    ASSERT_FALSE(status);
    EXPECT_EQ(status.error(), "Card.json: cannot be deciphered");
    EXPECT_NE(ItemData::GetInstance().GetItemInfo(3), nullptr);
    // Weapon.json was missing, so the weapon table is unset; the cards keep their built-in rows.
    EXPECT_FALSE(WeaponData::GetInstance().GetTable());
    // Five is the number of built-in cards; the load stopped before the card table's set operation
    // was called.
    EXPECT_EQ(CardData::GetInstance().GetTable()->size(), 5u);
}

// Absent files are no failure: the load runs to its end and reports success.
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
    // Empty only because nothing was loaded into this engine before; after an earlier load the old
    // list would stay.
    EXPECT_TRUE(AIData::GetInstance().table.empty());
    EXPECT_NE(SkillComponentData::GetInstance().GetSkillComponentInfo(-1), nullptr);
    // GetConfig answers -1 when it has no value, the same answer that makes the server clock use
    // its default offset.
    EXPECT_EQ(ConfigIntData::GetInstance().GetConfig("serialRange"), -1);
    EXPECT_TRUE(engine.Log().Contains(LogLevel::Warning, "Config still not initialize."));
}

// Deletes three files between two loads. The weapon and area tables lose their rows, the behaviour
// table keeps those of the first load, and the armours, whose file is still there, are loaded
// again.
TEST(SetupMasterDataTest, AFileThatGoesMissingUnsetsItsTableOnTheNextLoad) {
    platform::testing::TestEngine engine;
    auto tables = MasterDataBuilder::ReadTables(fs::path(CLIENT_SOURCE_DIR) / "tests/fixtures/masterdata");
    ASSERT_TRUE(tables) << tables.error();
    ASSERT_TRUE(
        MasterDataBuilder::WriteEncipheredTables(*tables, LocalDatabase::Dir(), BuildSettings::Current()));
    ASSERT_TRUE(ClientData::SetupMasterData());
    // These two checks make the later ones meaningful: the tables must have held rows before their
    // files went away.
    ASSERT_TRUE(WeaponData::GetInstance().GetTable());
    ASSERT_FALSE(AIData::GetInstance().table.empty());

    // The names are appended directly to the directory, so Dir() has to end with a separator.
    for (const char* file : {"Weapon.json", "AI.json", "QuestData/AreaInfo.json"})
        ASSERT_TRUE(platform::files::Delete(LocalDatabase::Dir() + file)) << file;
    ASSERT_TRUE(ClientData::SetupMasterData());
    EXPECT_FALSE(WeaponData::GetInstance().GetTable());
    EXPECT_EQ(AreaInfoData::GetInstance().GetAreaInfoInfo(8000001), nullptr);
    EXPECT_FALSE(AIData::GetInstance().table.empty());
    EXPECT_TRUE(ArmorData::GetInstance().GetTable());
}

// Writes the plain fixture tables out enciphered, loads them the normal way and samples values
// from them, so the builder and the loader are checked against each other.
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
    // Divided by the serialRange of 1000000 checked above, these ids give 1, 10 and 9, and they
    // are expected to name three different kinds.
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
    // Id -1 is the empty step, which the table keeps beside the rows it loads.
    EXPECT_NE(SkillComponentData::GetInstance().GetSkillComponentInfo(-1), nullptr);
    EXPECT_FALSE(engine.Log().AnyContains("Master data load stopped"));
}

// Row 1 must be gone after the second load, which shows that a load replaces a table's rows and
// does not merge them. The captions are read when LanguageLoader is first made, so the changed
// file has no effect.
TEST(SetupMasterDataTest, ASecondLoadReplacesTheTablesButNotTheCaptions) {
    platform::testing::TestEngine engine;
    // Has to be served before the first load, because that load creates the caption table.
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

// Rows of one fixture table, read with the table's row type.
template <typename Row>
std::vector<Row> FixtureRows(const std::string& file) {
    // Reads the plain source file, not the enciphered copy or the loaded table, so the test can
    // walk through every row without a listing function on the table.
    auto text = platform::files::ReadText(fs::path(CLIENT_SOURCE_DIR) / "tests/fixtures/masterdata" / file);
    // A file that cannot be read gives no rows, and a loop over it then makes no checks.
    if (!text) return {};
    return platform::FromJsonText<std::vector<Row>>(*text).value();
}

// Takes the ids that each fixture row refers to and looks them up in the loaded tables. Some
// fields have a value for "nothing", such as 0 or -1, which has to pass without a row; the helpers
// and conditions below spell these out.
TEST(SetupMasterDataTest, TheFixtureSetRefersOnlyToRowsItHolds) {
    platform::testing::TestEngine engine;
    auto tables = MasterDataBuilder::ReadTables(fs::path(CLIENT_SOURCE_DIR) / "tests/fixtures/masterdata");
    ASSERT_TRUE(tables) << tables.error();
    ASSERT_TRUE(
        MasterDataBuilder::WriteEncipheredTables(*tables, LocalDatabase::Dir(), BuildSettings::Current()));
    ASSERT_TRUE(ClientData::SetupMasterData());
    // Also true for -1, since the table keeps the empty step under that id.
    auto step = [](int id) { return SkillComponentData::GetInstance().GetSkillComponentInfo(id) != nullptr; };
    auto buff = [](int id) { return BuffData::GetInstance().GetBuffInfo(id) != nullptr; };
    // A passive slot of 0 is unused and needs no row.
    auto passive = [](int id) { return id == 0 || PassiveData::GetInstance().GetPassiveInfo(id) != nullptr; };
    auto item = [](int id) { return ItemData::GetInstance().GetItemInfo(id) != nullptr; };
    auto npc = [](int id) { return NPCData::GetInstance().GetNPCDataInfo(id) != nullptr; };
    // An empty list passes, so a row that refers to nothing needs no special case.
    auto all = [](const std::vector<int>& ids, auto&& has) {
        return std::all_of(ids.begin(), ids.end(), [&](int id) { return has(id); });
    };

    for (const auto& s : FixtureRows<SkillData::SkillDataInfo>("Skill.json")) {
        EXPECT_TRUE(step(s.skillID)) << s.id;
        // Looking up the entry for 1 is enough to show that the row's cost type exists.
        EXPECT_NE(UpgradeCostTypeData::GetInstance().GetUpgradeCostTypeInfo(s.upgradeCostType, 1), nullptr);
    }
    for (const auto& s : FixtureRows<SkillComponentData::SkillComponentDataInfo>("SkillComponent.json")) {
        // -1 ends a chain of steps; any other value has to lead to a further step.
        EXPECT_TRUE(s.nextSkillID == -1 || step(s.nextSkillID)) << s.id;
        EXPECT_TRUE(all(s.buff, buff) && all(s.selfBuffStart, buff) && all(s.selfBuffHit, buff) &&
                    all(s.selfBuffFinish, buff))
            << s.id;
        // A negative id means that the step has no damage volume. 0 is an ordinary id and must
        // have a row.
        EXPECT_TRUE(s.damageVolumeID < 0 ||
                    DamageVolumeData::GetInstance().GetDamageVolumeInfo(s.damageVolumeID))
            << s.id;
        // For a song step, `power` carries the id of the song, which is why it is cast to int for
        // the lookup.
        EXPECT_TRUE(!s.isSong || SongData::GetInstance().GetSongInfo(static_cast<int>(s.power))) << s.id;
    }
    // A song without stages is treated as one with an empty list. The list is a temporary, which
    // the loop keeps alive until it ends.
    for (const auto& song : FixtureRows<SongData::SongDataInfo>("Song.json"))
        for (const auto& stage : song.songSkill.value_or(std::vector<SongData::SongSkillDataInfo>{}))
            EXPECT_TRUE(step(stage.skillID)) << song.id;
    for (const auto& p : FixtureRows<PassiveData::PassiveDataInfo>("Passive.json"))
        EXPECT_TRUE(all(p.triggerBuff, buff)) << p.id;
    for (const auto& w : FixtureRows<WeaponData::WeaponDataInfo>("Weapon.json"))
        EXPECT_TRUE(passive(w.pskill1) && passive(w.pskill2) && passive(w.pskill3)) << w.id;
    for (const auto& a : FixtureRows<ArmorData::ArmorDataInfo>("Armor.json"))
        EXPECT_TRUE(passive(a.pskill1) && passive(a.pskill2) && passive(a.pskill3)) << a.id;
    for (const auto& c : FixtureRows<CardData::CardDataInfo>("Card.json")) {
        EXPECT_TRUE(passive(c.pskill1) && passive(c.pskill2) && passive(c.pskill3)) << c.id;
        EXPECT_NE(ExpCurveData::GetInstance().GetExpCurveDataInfo(c.expCurve), nullptr) << c.id;
    }
    for (const auto& n : FixtureRows<NPCData::NPCDataInfo>("NPC.json")) {
        // Five skill slots are checked for each NPC, and -1 marks an empty one.
        for (int slot : {n.skillID_Q, n.skillID_W, n.skillID_E, n.skillID_R, n.skillID_T})
            EXPECT_TRUE(slot == -1 || step(slot)) << n.id;
        EXPECT_TRUE(all(n.passiveSet, passive) && all(n.shieldBreakBuff, buff)) << n.id;
    }
    for (const auto& r : FixtureRows<PrescriptionData::PrescriptionDataInfo>("Prescription.json")) {
        EXPECT_TRUE(all(r.formulaItemID, item)) << r.id;
        // The ids and amounts are parallel lists, so a difference in length would leave an item
        // without an amount or an amount without an item.
        EXPECT_EQ(r.formulaItemID.size(), r.formulaItemAmount.size()) << r.id;
    }
    // Stages are not among the tables in the load order; they are asked for by area id, here the
    // one area this test covers.
    const auto* stages = StageInfoData::GetStageInfos(8000001);
    ASSERT_NE(stages, nullptr);
    for (const auto& stage : *stages) {
        // A singerAlly of 0 means that the stage has none, whereas each entry of battleAlly must
        // be an NPC that exists.
        EXPECT_TRUE(all(stage.battleAlly, npc) && (stage.singerAlly == 0 || npc(stage.singerAlly)))
            << stage.id;
        for (const auto& reward : stage.conditionRewards)
            EXPECT_TRUE(item(reward.id)) << stage.id;
    }
    // The players' T slot.
    EXPECT_TRUE(step(999999));
    EXPECT_FALSE(engine.Log().AnyContains("Missing"));
}

}  // namespace
