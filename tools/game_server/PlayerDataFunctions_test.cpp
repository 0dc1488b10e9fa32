/*
 * Checks how a new player's starting inventory is read from JSON tables on disk. One test reads
 * the shared fixture tables and compares ids, amounts and armour fields, and the other uses a
 * temporary folder to tell an absent table from a malformed one.
 */
#include "tools/game_server/PlayerDataFunctions.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/Files.h"
#include "platform/testing/TestEngine.h"

namespace {

TEST(PlayerDataFunctionsTest, TheStartingInventoryComesFromTheTables) {
    auto start = PlayerWorld::StartingInventory::FromTables(std::filesystem::path(CLIENT_SOURCE_DIR) /
                                                            "tests/fixtures/masterdata");
    ASSERT_TRUE(start) << start.error();
    // The size is asserted, not just expected, so the test stops here before indexing a list that
    // is too short.
    ASSERT_EQ(start->items.size(), 3u);
    EXPECT_EQ(start->items[0].id, 10000001);
    EXPECT_EQ(start->items[0].amount, 10);
    // Rows with id 0 stand for "none" and are never owned.
    EXPECT_EQ(start->weapons, (std::vector<int>{1000001, 1000002, 1000003, 1000004, 1000005, 1000006, 1100006,
                                                1200006, 1300006, 1400006}));
    ASSERT_EQ(start->armor.size(), 5u);
    EXPECT_EQ(start->armor[3].part, 8);
    EXPECT_EQ(start->armor[3].gender, 1);
    EXPECT_EQ(start->cards, std::vector<int>{3000001});
    EXPECT_EQ(start->skills, (std::vector<int>{4000001, 4000002}));
}

TEST(PlayerDataFunctionsTest, AMissingTableGivesNothingAndABrokenOneFails) {
    platform::testing::TempFolder tables("tables");
    auto empty = PlayerWorld::StartingInventory::FromTables(tables.Path());
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->weapons.empty());

    // This is valid JSON but an object, so the failure comes from the table's shape and not from
    // parsing. The other tables are still absent, which the first half showed to be harmless.
    ASSERT_TRUE(platform::files::WriteText(tables.Path() / "Weapon.json", R"({"id": 1})"));
    auto broken = PlayerWorld::StartingInventory::FromTables(tables.Path());
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error(), "Weapon.json is no JSON array");
}

}  // namespace
