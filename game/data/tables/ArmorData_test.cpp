/*
 * Checks the rows that ArmorData builds for itself, before JSON is loaded. Both tests take the
 * table from a new engine and compare it with literal values: first the empty piece and the two
 * ways of asking for id 0, then samples from the sets, including the two irregular ones.
 */
#include "game/data/tables/ArmorData.h"

#include <gtest/gtest.h>

#include "platform/testing/TestEngine.h"

namespace {

class ArmorDataTest : public ::testing::Test {
protected:
    platform::testing::TestEngine engine;
    ArmorData& armor = ArmorData::GetInstance();
};

TEST_F(ArmorDataTest, TheEmptyPieceComesFirst) {
    const ArmorData::ArmorDataInfo& row = armor.GetTable()->front();
    EXPECT_EQ(row.id, 0);
    EXPECT_EQ(row.name, "無裝備");
    EXPECT_EQ(row.prefabName, "prefabName");
    EXPECT_EQ(row.iconName, "");
    EXPECT_EQ(row.gender, 0);
    EXPECT_EQ(row.rare, 0);
    EXPECT_EQ(armor.GetArmorDataInfo(0), nullptr);
    // The lookup of id 0 just above must not have logged a warning.
    EXPECT_TRUE(engine.Log().Lines().empty());
    // Compares addresses: Get returns a pointer into the table, not to a copy.
    EXPECT_EQ(armor.Get(0), &row);
}

TEST_F(ArmorDataTest, EightSetsOfFiveParts) {
    const auto& table = *armor.GetTable();
    ASSERT_EQ(table.size(), 41u);
    struct Expected {
        int id;
        int type;
        const char* name;
        const char* iconName;
        const char* prefabName;
        int def;
    };
    const Expected rows[] = {
        {101, 1, "小藍帽", "PF_HAT_000_000", "PF_AVATAR_000", 0},
        {102, 2, "小藍衣", "PM_CLOTH_000_000", "PM_AVATAR_000", 125},
        {103, 4, "小藍裙", "PF_LEGGINGS_000_000", "PF_AVATAR_000", 0},
        {104, 8, "小藍袖", "PF_HANDS_000_010", "PF_AVATAR_000", 0},
        {105, 16, "絕對小藍領域", "PF_BOOTS_000_000", "PF_AVATAR_000", 0},
        {202, 2, "騎士鎧", "PF_CLOTH_001_000", "PF_AVATAR_001", 125},
        {204, 8, "騎士肩", "PF_HANDS_001_000", "PF_AVATAR_001", 0},
        {301, 1, "??帽", "PF_HAT_002_000", "PF_AVATAR_002", 0},
        {804, 8, "??套", "PF_HANDS_007_000", "PF_AVATAR_007", 0},
        {805, 16, "??鞋", "PF_BOOTS_007_000", "PF_AVATAR_007", 0},
    };
    for (const Expected& e : rows) {
        // Adds the id to failure messages, since the checks below do not name the row.
        SCOPED_TRACE(e.id);
        const ArmorData::ArmorDataInfo* row = armor.GetArmorDataInfo(e.id);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->type, e.type);
        EXPECT_EQ(row->name, e.name);
        EXPECT_EQ(row->iconName, e.iconName);
        EXPECT_EQ(row->prefabName, e.prefabName);
        EXPECT_EQ(row->def, e.def);
        EXPECT_EQ(row->gender, 2);
        EXPECT_EQ(row->atlasName, "ARMOR_01");
        EXPECT_EQ(row->texPrefix, "000");
        EXPECT_EQ(row->rare, 1);
        // These fields are not set for built-in rows and keep their zero defaults.
        EXPECT_EQ(row->hp + row->toughness + row->qualityMax + row->defAlpha, 0);
    }
    // Made set by set, part by part.
    EXPECT_EQ(table[1].id, 101);
    // Row 0 is the empty piece and set 1 takes rows 1 to 5, so set 2 starts at row 6.
    EXPECT_EQ(table[6].id, 201);
    EXPECT_EQ(table[40].id, 805);
    // The ids of a set end at part 5, so 106 lies in the gap before 201.
    EXPECT_EQ(armor.GetArmorDataInfo(106), nullptr);
}

}  // namespace
