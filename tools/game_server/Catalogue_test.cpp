/*
 * Checks table loading, level reckoning and cost lookups against the fixture tables, then spending
 * and granting through an Inventory built on the same catalogue. The expected numbers come from
 * those fixtures, so changing a fixture row can break a test here.
 */
#include "tools/game_server/Catalogue.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/Files.h"
#include "platform/testing/TestEngine.h"
#include "tools/game_server/Inventory.h"
#include "tools/game_server/PlayerDataFunctions.h"

namespace {

using platform::Json;
using Kind = Catalogue::Kind;

std::filesystem::path Fixtures() {
    return std::filesystem::path(CLIENT_SOURCE_DIR) / "tests/fixtures/masterdata";
}

TEST(CatalogueTest, ReadsTheRulesTablesAndReckonsLevelsAsTheClientDoes) {
    auto catalogue = Catalogue::FromTables(Fixtures());
    ASSERT_TRUE(catalogue) << catalogue.error();
    EXPECT_NE(catalogue->Weapon(1000001), nullptr);
    EXPECT_EQ(catalogue->Weapon(0), nullptr) << "id 0 stands for none";
    EXPECT_EQ(catalogue->KindOfID(10000004), Kind::Item);
    EXPECT_EQ(catalogue->Config("eatCardBasicGoldCost"), 100);
    EXPECT_EQ(catalogue->Config("nothing"), -1);
    ASSERT_NE(catalogue->Stage(8000001, 2), nullptr);
    EXPECT_EQ(catalogue->Stage(8000002, 1), nullptr);

    // Curve 1 ends its levels at 50, 150 and 300.
    const std::pair<int, int> levels[] = {{0, 1}, {49, 1}, {50, 2}, {299, 3}, {300, 3}, {5000, 3}, {-5, -1}};
    // The pairs sit on the edges: 49 and 50 show that a band's end belongs to the next level, 300
    // and 5000 that the top level goes on, and -5 that a value below the first band has no level.
    for (const auto& [experience, level] : levels)
        EXPECT_EQ(catalogue->LevelOf(1, experience), level) << experience;
    EXPECT_EQ(catalogue->LevelOf(9, 0), -1);

    const Json* need = Catalogue::Need(catalogue->qualityValues, "rare", 1, "quality", 1);
    ASSERT_NE(need, nullptr);
    EXPECT_EQ((*need)["goldCost"], 200);
    EXPECT_EQ(Catalogue::Need(catalogue->qualityValues, "rare", 3, "quality", 0), nullptr);
}

TEST(CatalogueTest, MissingTablesReadEmptyAndABrokenOneFails) {
    platform::testing::TempFolder tables("tables");
    auto empty = Catalogue::FromTables(tables.Path());
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->items.empty());
    // An opening brace alone does not parse, and the failure must name the file it came from.
    ASSERT_TRUE(platform::files::WriteText(tables.Path() / "Task.json", "{"));
    auto broken = Catalogue::FromTables(tables.Path());
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error(), "Task.json is no JSON array");
}

TEST(InventoryTest, SpendsFreeGemsFirstDropsEmptyStacksAndGrantsOnlyKnownThings) {
    auto catalogue = Catalogue::FromTables(Fixtures());
    ASSERT_TRUE(catalogue);
    PlayerWorld players;
    APIData::UserDataResponse player;
    player.UID = "p";
    // 100 paid and 30 free gems, which Has counts together: 130 is covered and 131 is not.
    player.currency = ClientDataRecords::Currency{100, 30, 0};
    Inventory stock(players, player, *catalogue);

    EXPECT_TRUE(stock.Has(Kind::Gem, 0, 130));
    EXPECT_FALSE(stock.Has(Kind::Gem, 0, 131));
    // A negative amount must be refused, although a plain balance comparison would let it through.
    EXPECT_FALSE(stock.Has(Kind::Gold, 0, -1));
    // Of the 40 gems, 30 come from the free ones and the remaining 10 from the paid ones, leaving
    // 0 and 90.
    stock.Spend(Kind::Gem, 0, 40);
    EXPECT_EQ(player.currency->freeGem, 0);
    EXPECT_EQ(player.currency->gem, 90);

    EXPECT_TRUE(stock.Grant(Kind::Item, 12345, 1).empty()) << "no such item";
    EXPECT_TRUE(stock.Grant(Kind::Weapon, 1000001, 0).empty());
    // Two weapons become two entries, each with its own uuid, rather than one stack with an amount
    // of 2.
    auto swords = stock.Grant(Kind::Weapon, 1000001, 2);
    ASSERT_EQ(swords.size(), 2u);
    EXPECT_NE(swords[0].uuid, swords[1].uuid);
    // Spending exactly what was granted brings the stack to 0, and the entry must then disappear
    // instead of staying with an amount of 0.
    stock.Grant(Kind::Item, 10000001, 3);
    stock.Spend(Kind::Item, 10000001, 3);
    EXPECT_TRUE(player.item->empty());
    // Each collection is named once although Item was changed twice, and Item comes before Weapon
    // although the weapons were granted first.
    EXPECT_EQ(stock.UpdateList(), (std::vector<std::string>{"Currency", "Item", "Weapon"}));
}

}  // namespace
