/*
 * Checks the weapon table in its two states, with the built-in rows and after a load. The built-in
 * rows are compared one by one in order, then the two lookups are told apart by id 0 and by what
 * they log. The last test shows that a load replaces everything and that an empty text does not
 * restore the built-in rows.
 */
#include "game/data/tables/WeaponData.h"

#include <gtest/gtest.h>

#include "platform/testing/TestEngine.h"

namespace {

using platform::LogLevel;

class WeaponDataTest : public ::testing::Test {
protected:
    // Comes before `weapons`, since the table is fetched from the engine while the fixture is
    // being built.
    platform::testing::TestEngine engine;
    WeaponData& weapons = WeaponData::GetInstance();
};

TEST_F(WeaponDataTest, BuiltInRowsInTheirOrder) {
    // Holds the fields that differ between rows; those equal in every row are compared with
    // constants in the loop.
    struct Expected {
        int id;
        int type;
        const char* name;
        const char* iconName;
        int sp;
        float defRate;
        int atkAlpha;
        int pskill1;
    };
    // Compared by index, so the order counts: row 0, the five plain weapons, then their five SP
    // forms. Row 0 has no icon key in its text and so expects "".
    const Expected rows[] = {
        {0, 0, "無武器", "", 0, 0.0f, 0, 0},
        {1001, 1, "紅大劍", "ICON_BLADE_002_010", 100, 0.7f, 0, 0},
        {2001, 2, "紅雙刃", "ICON_DAGGER_003_000", 150, 0.45f, 0, 0},
        {3001, 3, "槍盾", "ICON_LANCE_002_014", 75, 1.0f, 0, 0},
        {4001, 4, "仗", "ICON_SORCERY_004_000", 100, 0.45f, 0, 1001},
        {5001, 5, "步銃", "ICON_CANNON_004_000", 125, 0.45f, 0, 0},
        {1002, 1, "紅大劍(SP)", "ICON_BLADE_002_010", 10000000, 0.7f, 0, 0},
        {2002, 2, "紅雙刃(SP)", "ICON_DAGGER_003_000", 10000000, 0.45f, 0, 0},
        {3002, 3, "槍盾(SP)", "ICON_LANCE_002_014", 10000000, 1.0f, 10, 0},
        {4002, 4, "仗(SP)", "ICON_SORCERY_004_000", 10000000, 0.45f, 0, 1001},
        {5002, 5, "步銃(SP)", "ICON_CANNON_004_000", 10000000, 0.45f, 0, 0},
    };
    const auto& table = *weapons.GetTable();
    // Stops the test on a size mismatch, which keeps the loop from indexing past the end of
    // `rows`.
    ASSERT_EQ(table.size(), std::size(rows));
    for (size_t i = 0; i < table.size(); ++i) {
        const WeaponData::WeaponDataInfo& row = table[i];
        // Adds the expected id to any failure message below, which would otherwise not say which
        // row failed.
        SCOPED_TRACE(rows[i].id);
        EXPECT_EQ(row.id, rows[i].id);
        EXPECT_EQ(row.type, rows[i].type);
        EXPECT_EQ(row.name, rows[i].name);
        EXPECT_EQ(row.iconName, rows[i].iconName);
        EXPECT_EQ(row.sp, rows[i].sp);
        EXPECT_EQ(row.defRate, rows[i].defRate);
        EXPECT_EQ(row.atkAlpha, rows[i].atkAlpha);
        EXPECT_EQ(row.pskill1, rows[i].pskill1);
        EXPECT_EQ(row.rare, 1);
        EXPECT_EQ(row.qualityMax, 0);
        EXPECT_EQ(row.moveSpeed, 0);
        // No built-in row sets these four, so each keeps its default 0.
        EXPECT_EQ(row.pskill2 + row.pskill3 + row.atkBeta + row.atkGamma, 0);
    }
    // Atlas and prefab names are not part of Expected; this one row stands in for them.
    const WeaponData::WeaponDataInfo* lance = weapons.GetWeaponDataInfo(3002);
    ASSERT_NE(lance, nullptr);
    EXPECT_EQ(lance->atlasName, "LANCE_01");
    EXPECT_EQ(lance->prefabName, "LANCE_003");
}

TEST_F(WeaponDataTest, IdZeroIsSilentForTheWarningLookupOnly) {
    EXPECT_EQ(weapons.GetWeaponDataInfo(0), nullptr);
    // Also shows that building the table logged no error about the built-in text.
    EXPECT_TRUE(engine.Log().Lines().empty());
    ASSERT_NE(weapons.Get(0), nullptr);
    EXPECT_EQ(weapons.Get(0)->name, "無武器");
    EXPECT_EQ(weapons.Get(42), nullptr);
    EXPECT_TRUE(engine.Log().Lines().empty());
}

TEST_F(WeaponDataTest, ALoadDropsTheBuiltInRows) {
    ASSERT_TRUE(weapons.SetWeaponDataInfo(R"([{"id": 0, "name": "none"}, {"id": 1000001, "defRate": 0.7}])"));
    // 1001 was a built-in id and is absent from the new text, so the lookup now misses and warns.
    EXPECT_EQ(weapons.GetWeaponDataInfo(1001), nullptr);
    EXPECT_TRUE(engine.Log().Contains(LogLevel::Warning, "Missing Weapon Infomation: 1001"));
    EXPECT_EQ(weapons.Get(0)->name, "none");
    EXPECT_EQ(weapons.GetWeaponDataInfo(1000001)->defRate, 0.7f);
    // Once replaced they never come back, not even when the file goes missing.
    ASSERT_TRUE(weapons.SetWeaponDataInfo(""));
    // Unset, not an empty list, so the lookup after it has nothing to search and returns null.
    EXPECT_FALSE(weapons.GetTable());
    EXPECT_EQ(weapons.Get(1001), nullptr);
}

}  // namespace
