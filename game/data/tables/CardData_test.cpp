/*
 * Checks the five built-in card rows as they stand before a load, both directly in the table and
 * through lookup by id.
 */
#include "game/data/tables/CardData.h"

#include <gtest/gtest.h>

#include "platform/testing/TestEngine.h"

namespace {

TEST(CardDataTest, BuiltInRows) {
    platform::testing::TestEngine engine;
    CardData& cards = CardData::GetInstance();
    const auto& table = *cards.GetTable();
    ASSERT_EQ(table.size(), 5u);
    EXPECT_EQ(table[0].name, "無卡片");
    EXPECT_EQ(table[0].atlasName, "atlas");
    EXPECT_EQ(table[0].iconName, "icon");
    EXPECT_EQ(cards.GetCardDataInfo(0), nullptr);
    // Row 0 was just read from the table, yet its lookup gives null and logs nothing; the empty
    // log also shows that the built-in rows were read without an error.
    EXPECT_TRUE(engine.Log().Lines().empty());

    const CardData::CardDataInfo* guard = cards.GetCardDataInfo(1);
    ASSERT_NE(guard, nullptr);
    EXPECT_EQ(guard->name, "防禦小蘭");
    EXPECT_EQ(guard->iconName, "0001");
    EXPECT_EQ(guard->atkAlpha + guard->atkBeta + guard->atkGamma, 0);
    EXPECT_EQ(guard->defAlpha, 100);
    EXPECT_EQ(guard->defGamma, 100);

    const CardData::CardDataInfo* broken = cards.GetCardDataInfo(2);
    EXPECT_EQ(broken->atkBeta, 100);
    EXPECT_EQ(broken->defBeta, 0);
    EXPECT_EQ(cards.GetCardDataInfo(3)->name, "無口系");

    const CardData::CardDataInfo* mascot = cards.GetCardDataInfo(4);
    EXPECT_EQ(mascot->name, "看板娘");
    EXPECT_EQ(mascot->atkGamma, 1000);
    EXPECT_EQ(mascot->defAlpha, 1000);
    // The built-in JSON leaves out the numbers checked here, so they must still be at their
    // defaults.
    for (const CardData::CardDataInfo& row : table) {
        EXPECT_EQ(row.rare, 0);
        EXPECT_EQ(row.image, "image");
        EXPECT_EQ(row.pskill1 + row.pskill1RequireLV + row.expCurve + row.baseLevel, 0);
    }
}

}  // namespace
