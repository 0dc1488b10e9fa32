/*
 * Pins how ids map to kinds: the block limits, bad ranges, the order of loading and looking up,
 * clashing blocks and the cache in each row. The tests load small settings into the fixture's
 * engine and then ask for kinds. What one lookup leaves behind, in the kind table or in a row,
 * changes later answers, so the order of the steps inside a test matters.
 */
#include "game/data/tables/SerialDataInfo.h"

#include <gtest/gtest.h>

#include <string>

#include "game/data/player/ClientData.h"
#include "game/data/tables/ConfigIntData.h"
#include "game/data/tables/WeaponData.h"
#include "platform/testing/TestEngine.h"

namespace {

using Kind = ClientData::DataType;

// Blocks of a million ids, numbered 0 for items up to 9 for non-player characters, with no block
// claimed twice.
const char* const kSettings = R"([
    {"key": "serialRange", "content": 1000000},
    {"key": "itemSerialIndex", "content": 0}, {"key": "weaponSerialIndex", "content": 1},
    {"key": "armorSerialIndex", "content": 2}, {"key": "cardSerialIndex", "content": 3},
    {"key": "skillSerialIndex", "content": 4}, {"key": "buffSerialIndex", "content": 5},
    {"key": "passiveSerialIndex", "content": 6}, {"key": "songSerialIndex", "content": 7},
    {"key": "areaInfoSerialIndex", "content": 8}, {"key": "npcSerialIndex", "content": 9}])";

class SerialDataInfoTest : public ::testing::Test {
protected:
    // A failed ASSERT leaves only this helper, not the test that called it.
    void Load(const std::string& json) {
        ASSERT_TRUE(ConfigIntData::GetInstance().SetConfigIntDataInfo(json));
    }

    // Built anew for each test, so no settings, kind table or log lines carry over.
    platform::testing::TestEngine engine;
};

// Fixes the numeric values, so that reordering the enum does not shift them unnoticed.
TEST_F(SerialDataInfoTest, KindsNumbers) {
    EXPECT_EQ(static_cast<int>(Kind::Unknown), -1);
    EXPECT_EQ(static_cast<int>(Kind::Item), 0);
    EXPECT_EQ(static_cast<int>(Kind::AreaInfo), 8);
    EXPECT_EQ(static_cast<int>(Kind::NPC), 9);
    EXPECT_EQ(static_cast<int>(Kind::Gold), 10);
    EXPECT_EQ(static_cast<int>(Kind::Gem), 11);
}

// Takes the first and last id of the first two blocks, ids from the others, and ids outside the
// claimed blocks, such as 10000001 in block 10.
TEST_F(SerialDataInfoTest, TheBlockOfAnIdNamesItsKind) {
    Load(kSettings);
    struct Case {
        int id;
        Kind kind;
    };
    for (const Case& c : {Case{0, Kind::Item},
                          {999999, Kind::Item},
                          {1000000, Kind::Weapon},
                          {1999999, Kind::Weapon},
                          {2000000, Kind::Armor},
                          {3000001, Kind::Card},
                          {4000000, Kind::Skill},
                          {5000001, Kind::Buff},
                          {6000001, Kind::Passive},
                          {7000001, Kind::Song},
                          {8000001, Kind::AreaInfo},
                          {9000003, Kind::NPC},
                          {10000001, Kind::Unknown},
                          {2147483647, Kind::Unknown},
                          // Divided toward zero: small negative ids fall in block 0.
                          {-5, Kind::Item},
                          {-999999, Kind::Item},
                          {-1000000, Kind::Unknown}})
        EXPECT_EQ(SerialDataInfo::GetDataTypeByID(c.id), c.kind) << c.id;
    // Distinct indices must not set off the warning about a block that is already taken.
    EXPECT_FALSE(engine.Log().AnyContains("Serial index"));
}

TEST_F(SerialDataInfoTest, ARangeNotAboveZeroAnswersUnknown) {
    for (const char* range : {"0", "-5"}) {
        // Becomes the current engine in place of the fixture's, so each range starts without a
        // kind table built for the one before.
        platform::testing::TestEngine fresh;
        Load(std::string(R"([{"key": "itemSerialIndex", "content": 0}, {"key": "serialRange", "content": )") +
             range + "}]");
        EXPECT_EQ(SerialDataInfo::GetDataTypeByID(5), Kind::Unknown) << range;
    }
    platform::testing::TestEngine fresh;
    // Here the range is absent and not just too low: it reads as -1, which is refused the same way
    // but leaves a warning from the settings.
    Load(R"([{"key": "itemSerialIndex", "content": 0}])");
    EXPECT_EQ(SerialDataInfo::GetDataTypeByID(5), Kind::Unknown);
    EXPECT_TRUE(fresh.Log().Contains(platform::LogLevel::Warning, "Cannot find config: serialRange"));
}

TEST_F(SerialDataInfoTest, ALookupBeforeTheSettingsLoadIsNotKept) {
    // This early miss must not store a kind table, or the lookup after Load would still answer
    // Unknown.
    EXPECT_EQ(SerialDataInfo::GetDataTypeByID(1000001), Kind::Unknown);
    // The lookup tests whether the settings exist before it reads one, so it stays quiet.
    EXPECT_FALSE(engine.Log().Contains("Config still not initialize."));
    Load(kSettings);
    EXPECT_EQ(SerialDataInfo::GetDataTypeByID(1000001), Kind::Weapon);
}

TEST_F(SerialDataInfoTest, TheKindTableIsKeptAcrossALaterLoad) {
    Load(kSettings);
    EXPECT_EQ(SerialDataInfo::GetDataTypeByID(1000001), Kind::Weapon);
    // Gives block 1 to songs, but the table built by the lookup above still says weapon.
    Load(R"([{"key": "serialRange", "content": 1000000}, {"key": "songSerialIndex", "content": 1}])");
    EXPECT_EQ(SerialDataInfo::GetDataTypeByID(1000001), Kind::Weapon);
    // The range is read afresh each time.
    Load(R"([{"key": "serialRange", "content": 10}])");
    // With the new range, 15 / 10 is 1, so the id falls in the weapon block of the kept table.
    EXPECT_EQ(SerialDataInfo::GetDataTypeByID(15), Kind::Weapon);
}

TEST_F(SerialDataInfoTest, TwoKindsOnOneBlockKeepTheFirst) {
    Load(R"([{"key": "serialRange", "content": 100},
             {"key": "weaponSerialIndex", "content": 1}, {"key": "armorSerialIndex", "content": 1},
             {"key": "cardSerialIndex", "content": 3}])");
    // 150 / 100 is block 1, which both weapon and armor name; weapon comes first in the key list.
    EXPECT_EQ(SerialDataInfo::GetDataTypeByID(150), Kind::Weapon);
    // A clash on one block does not stop the later kinds from getting theirs: 301 / 100 is 3.
    EXPECT_EQ(SerialDataInfo::GetDataTypeByID(301), Kind::Card);
    EXPECT_TRUE(engine.Log().Contains(
        platform::LogLevel::Warning,
        "Serial index 1 of armorSerialIndex is already taken by weaponSerialIndex; its ids read as Unknown"))
        << engine.Log().Dump();
    // Absent indices read -1 and claim no block, so block -1 stays without a kind.
    EXPECT_EQ(SerialDataInfo::GetDataTypeByID(-150), Kind::Unknown);
    EXPECT_FALSE(engine.Log().AnyContains("Serial index -1"));
    EXPECT_TRUE(engine.Log().Contains("Cannot find config: itemSerialIndex"));
}

TEST_F(SerialDataInfoTest, ARowCachesItsKindOnceKnown) {
    // The row is loaded before any settings, so its first lookup cannot find a kind.
    ASSERT_TRUE(WeaponData::GetInstance().SetWeaponDataInfo(R"([{"id": 1000002}])"));
    const WeaponData::WeaponDataInfo* row = WeaponData::GetInstance().Get(1000002);
    EXPECT_EQ(row->_dataType, Kind::Unknown);
    EXPECT_EQ(row->GetDataType(), Kind::Unknown);
    // The Unknown answer was not cached, which lets the same row resolve after Load.
    EXPECT_EQ(row->_dataType, Kind::Unknown);
    Load(kSettings);
    EXPECT_EQ(row->GetDataType(), Kind::Weapon);
    EXPECT_EQ(row->_dataType, Kind::Weapon);
    // A set kind is answered without asking the settings again.
    ASSERT_TRUE(ConfigIntData::GetInstance().SetConfigIntDataInfo(""));
    // Drops earlier lines, so the final check covers only the cached call.
    engine.Log().Clear();
    EXPECT_EQ(row->GetDataType(), Kind::Weapon);
    EXPECT_TRUE(engine.Log().Lines().empty());
}

}  // namespace
