// What the player cache derives from its records and the tables: levels, action points, the values of
// owned pieces and cards, costs, loadouts, stars and end dates.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "game/data/player/ClientData.h"
#include "game/data/tables/ArmorData.h"
#include "game/data/tables/BasicAdditionData.h"
#include "game/data/tables/CardData.h"
#include "game/data/tables/ConfigIntData.h"
#include "game/data/tables/ExpCurveData.h"
#include "game/data/tables/PlayerLevelData.h"
#include "game/data/tables/WeaponData.h"
#include "platform/testing/TestEngine.h"

namespace {

using Star = StageInfoData::StarConditionType;

// Checks the values derived from the player cache against small tables that each test loads as
// JSON text. SetUp gives every test the same experience curves and one player level row, and a
// test adds the settings, card, bonus or equipment rows it needs before it reads values. Tests of
// the whole cache fill the shared ClientData instance, while cards, pieces and shop records are
// built as local objects. Within a test the order of steps matters, since tables are replaced
// midway and some records keep computed values.
class ClientDataQueriesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The totals are cumulative: on curve 0 level 1 lasts until 120 experience and level 2
        // until 240. Curve 4 is much shorter, so a switch of curve shows in the results.
        ASSERT_TRUE(ExpCurveData::GetInstance().SetExpCurveDataInfo(
            R"([{"curve": 0, "content": [{"level": 1, "totalExperience": 120}, {"level": 2, "totalExperience": 240},
                                         {"level": 3, "totalExperience": 370}]},
                {"curve": 4, "content": [{"level": 1, "totalExperience": 10}, {"level": 2, "totalExperience": 30}]}])"));
        // Only level 2 has a row, so a player at any other level gets the default action point
        // limit.
        ASSERT_TRUE(PlayerLevelData::GetInstance().SetPlayerLevelDataInfo(
            R"([{"level": 2, "actionPointLimit": 32, "hp": 1100, "atk": 110}])"));
    }
    // A fatal assertion inside a helper ends only the helper, not the test that called it.
    void Settings(const std::string& rows) {
        ASSERT_TRUE(ConfigIntData::GetInstance().SetConfigIntDataInfo(rows));
    }

    // Members are initialised in the order of declaration, so the engine exists before the
    // ClientData instance is first fetched for a test.
    platform::testing::TestEngine engine;
    ClientData& data = ClientData::instance();
};

TEST_F(ClientDataQueriesTest, LevelsRanksAndActionPoints) {
    EXPECT_EQ(data.GetPlayerLevel(), 0);  // no account record yet
    data.userdata.emplace();
    ClientData::UserData& user = *data.userdata;
    user.experience = 130;
    user.rankPoint = 15;
    user.actionPoint = 4.25;

    // Settings unset: both curves are curve 0, the interval 180 s.
    EXPECT_EQ(user.level(), 2);
    EXPECT_EQ(user.nowLevelExperience(), 120);
    EXPECT_EQ(user.nextLevelExperience(), 240);
    EXPECT_EQ(user.rankLevel(), 1);
    // Rank level 1 has no level below it, so its lower bound is 0.
    EXPECT_EQ(user.nowRankLevelExperience(), 0);
    EXPECT_EQ(user.nextRankLevelExperience(), 120);
    EXPECT_EQ(data.GetPlayerLevel(), 2);
    EXPECT_EQ(user.GetActionPoint(), 4);
    EXPECT_EQ(user.maxActionPoint(), 32);
    // From 4.25 to the next whole point 0.75 is missing, and 0.75 × 180 s = 135.
    EXPECT_DOUBLE_EQ(user.lastActionPoint(), 135);
    user.actionPoint = 7;
    // A whole number of points leaves no part to wait for.
    EXPECT_EQ(user.lastActionPoint(), 0);

    // The player curve is set to one that is not in the table, while the rank curve moves to the
    // short curve 4, so the two can be told apart.
    Settings(R"([{"key": "playerExpCurve", "content": 9}, {"key": "rankExpCurve", "content": 4},
                {"key": "updateAPInterval", "content": 60}])");
    user.actionPoint = 0.5;
    // Half a point at the new interval: 0.5 × 60 = 30.
    EXPECT_DOUBLE_EQ(user.lastActionPoint(), 30);
    EXPECT_EQ(user.level(), -1);  // curve 9 does not exist
    EXPECT_EQ(user.nextLevelExperience(), 0);
    // Level -1 finds no player level row, hence the default of 30 instead of 32.
    EXPECT_EQ(user.maxActionPoint(), 30);
    // The same 15 rank points that gave level 1 on curve 0 lie between 10 and 30 on curve 4.
    EXPECT_EQ(user.rankLevel(), 2);
    EXPECT_EQ(user.nowRankLevelExperience(), 10);
    EXPECT_EQ(user.nextRankLevelExperience(), 30);
}

TEST_F(ClientDataQueriesTest, CardLevelsAreCachedUntilExperienceOrLimitChange) {
    Settings(R"([{"key": "addMaxLevelPerLimit", "content": 5}])");
    // Card 1 uses the loaded curve 0; card 2 names curve 8, which does not exist.
    ASSERT_TRUE(CardData::GetInstance().SetCardDataInfo(
        R"([{"id": 1, "baseLevel": 3, "expCurve": 0, "atkAlpha": 100, "defGamma": 7,
             "pskill1": 61, "pskill1RequireLV": 2, "pskill2": 62, "pskill2RequireLV": 3},
            {"id": 2, "baseLevel": 20, "expCurve": 8, "atkAlpha": 100}])"));
    // Level 0 has its own bonus of 0.5, so a card without a level can be told from one without any
    // bonus.
    ASSERT_TRUE(BasicAdditionData::GetInstance().SetBasicAdditionDataInfo(
        R"([{"level": 0, "cardAddition": 0.5}, {"level": 2, "cardAddition": 0.255}])"));

    ClientData::Card card;
    card.id = 1;
    card.SetExperience(130);
    // With no limit raised the cap is the row's baseLevel.
    EXPECT_EQ(card.maxLevel(), 3);
    EXPECT_EQ(card.level(), 2);
    // Level 2 starts at 120 and ends at 240, so 130 is 10 into a span of 120.
    EXPECT_EQ(card.currentExp(), 10);
    EXPECT_EQ(card.maxExp(), 120);
    EXPECT_EQ(card.GetAtkAlpha(), 125);  // 100 + whole part of 25.5
    // 7 × 0.255 = 1.785, of which only the 1 is added.
    EXPECT_EQ(card.GetDefGamma(), 8);
    EXPECT_EQ(card.GetPassiveSkill1(), 61);
    EXPECT_EQ(card.GetPassiveSkill2(), 0);  // needs level 3

    // Past the row of its cap a card shows no progress.
    card.SetExperience(5000);
    EXPECT_EQ(card.level(), 3);
    EXPECT_EQ(card.currentExp(), 0);
    EXPECT_EQ(card.maxExp(), 0);
    EXPECT_EQ(card.GetPassiveSkill2(), 62);

    // The limit raises the cap; a changed experience read through the record is noticed on the next get.
    card.SetLimit(2);
    // 3 + 2 × 5 = 13, well beyond the three levels of the curve.
    EXPECT_EQ(card.maxLevel(), 13);
    card._experience = 250;
    EXPECT_EQ(card.level(), 3);
    // With the cap out of the way level 3 shows progress again: 250 - 240 = 10 of 370 - 240 = 130.
    EXPECT_EQ(card.currentExp(), 10);
    EXPECT_EQ(card.maxExp(), 130);

    // A negative step counts as 0, so a higher limit cannot push the cap below baseLevel.
    Settings(R"([{"key": "addMaxLevelPerLimit", "content": -3}])");
    card.SetLimit(4);
    EXPECT_EQ(card.maxLevel(), 3);

    // A row without its curve: no level, stats at the bonus of level 0.
    ClientData::Card lost;
    lost.id = 2;
    EXPECT_EQ(lost.maxLevel(), 20);
    EXPECT_EQ(lost.level(), 0);
    EXPECT_EQ(lost.currentExp(), -1);
    EXPECT_EQ(lost.maxExp(), -1);
    // 100 plus half of it, from the bonus row of level 0.
    EXPECT_EQ(lost.GetAtkAlpha(), 150);

    // No row at all.
    ClientData::Card unknown;
    unknown.id = 77;
    EXPECT_EQ(unknown.maxLevel(), 0);
    EXPECT_EQ(unknown.level(), 0);
    EXPECT_EQ(unknown.currentExp(), -1);
    EXPECT_EQ(unknown.GetAtkAlpha() + unknown.GetDefBeta() + unknown.GetPassiveSkill1(), 0);
    // Clearing the log first proves that the warning comes from the call below and not from an
    // earlier get.
    engine.Log().Clear();
    EXPECT_EQ(unknown.level(), 0);  // 0 is never taken as cached
    EXPECT_TRUE(engine.Log().Contains(platform::LogLevel::Warning, "Missing Card Infomation: 77"));
}

TEST_F(ClientDataQueriesTest, EquipmentBonusesAreAddedAsFloatsAndCutOnce) {
    // The enhancement and quality bonuses sit in different rows, since each is looked up by its
    // own level: 3 for enhancement, 1 for quality.
    ASSERT_TRUE(BasicAdditionData::GetInstance().SetBasicAdditionDataInfo(
        R"([{"level": 0}, {"level": 3, "enhanceAddition": 0.026}, {"level": 1, "qualityAddition": 0.015}])"));
    ASSERT_TRUE(ArmorData::GetInstance().SetArmorDataInfo(
        R"([{"id": 5, "type": 2, "def": 100, "defAlpha": 10, "hp": 40, "toughness": 3, "pskill2": 8,
             "atlasName": "ARMOR_01", "iconName": "PF_CLOTH"}])"));
    ASSERT_TRUE(WeaponData::GetInstance().SetWeaponDataInfo(
        R"([{"id": 6, "type": 3, "atkAlpha": 100, "sp": 75, "moveSpeed": 90, "defRate": 0.45,
             "prefabName": "LANCE_001"}])"));

    ClientData::Armor armor;
    armor.id = 5;
    armor.enhancement = 3;
    armor.quality = 1;
    EXPECT_EQ(armor.GetDef(), 104);  // 2.6 + 1.5 = 4.1, not 2 + 1
    // The bonuses of 0.26 and 0.15 add up to less than 1, so nothing is gained.
    EXPECT_EQ(armor.GetDefAlpha(), 10);
    EXPECT_EQ(armor.GetDefBeta(), 0);
    EXPECT_EQ(armor.GetType(), 2);
    // Health, toughness and skills come straight from the row; enhancement and quality do not
    // change them.
    EXPECT_EQ(armor.GetHP(), 40);
    EXPECT_EQ(armor.GetToughness(), 3);
    EXPECT_EQ(armor.GetPassiveSkill2(), 8);
    EXPECT_EQ(armor.GetIconName(), "PF_CLOTH");

    ClientData::Weapon weapon;
    weapon.id = 6;
    weapon.enhancement = 3;
    weapon.quality = 1;
    // The weapon goes through the same sum as the armour: 100 + 4.1, cut to 104.
    EXPECT_EQ(weapon.GetAtkAlpha(), 104);
    EXPECT_EQ(weapon.GetSP(), 75);
    EXPECT_EQ(weapon.GetMoveSpeed(), 90);
    // Compared with a float literal because the value is a float; 0.45 as a double would differ.
    EXPECT_EQ(weapon.GetDefRate(), 0.45f);
    EXPECT_EQ(weapon.GetType(), 3);
    EXPECT_EQ(weapon.GetPrefabName(), "LANCE_001");

    // Without a row every value is neutral.
    ClientData::Armor none;
    none.id = 999;
    ClientData::Weapon noWeapon;
    EXPECT_EQ(none.GetDef() + none.GetType() + none.GetHP() + none.GetPassiveSkill1(), 0);
    EXPECT_EQ(none.GetAtlasName(), "");
    EXPECT_EQ(noWeapon.GetAtkAlpha() + noWeapon.GetSP() + noWeapon.GetType(), 0);
    EXPECT_EQ(noWeapon.GetDefRate(), 0);
    EXPECT_EQ(noWeapon.GetPrefabName(), "");

    // A factor far out of range saturates instead of overflowing.
    ASSERT_TRUE(BasicAdditionData::GetInstance().SetBasicAdditionDataInfo(
        R"([{"level": 3, "enhanceAddition": 1e30}, {"level": 1}])"));
    // The same armour object picks up the new table at once, as its values are not cached.
    EXPECT_EQ(armor.GetDef(), INT_MAX);
}

TEST_F(ClientDataQueriesTest, CostsItemsAndLoadouts) {
    using Consume = ClientData::ConsumeData;
    // Builds a cost record; a null type leaves the type unset, which is different from an unknown
    // text.
    auto cost = [](const char* type, int amount, int id = 0) {
        Consume c;
        if (type) c.type = type;
        c.amount = amount;
        c.id = id;
        return std::optional<Consume>(c);
    };
    // The purses sit just below and exactly on round prices: 499 gems miss 500 by one, and 250
    // gold pays 2 × 125 with nothing left.
    data.currency = ClientData::Currency{.gem = 499, .freeGem = 0, .gold = 250};
    // Two stacks share id 7 on purpose: a sum would give 53, the first stack alone gives 3.
    data.item = std::vector<ClientData::Item>(2);
    (*data.item)[0].id = 7;
    (*data.item)[0].amount = 3;
    (*data.item)[1].id = 7;
    (*data.item)[1].amount = 50;

    // No cost at all can be paid, but a cost without a type cannot.
    EXPECT_TRUE(data.ConsumeEnough(std::nullopt, 1));
    EXPECT_FALSE(data.ConsumeEnough(cost(nullptr, 1), 1));
    EXPECT_FALSE(data.ConsumeEnough(cost("gem", 50, 0), 10));
    EXPECT_TRUE(data.ConsumeEnough(cost("gem", 49, 0), 10));
    // Types are compared with their case, so this is an unknown type.
    EXPECT_FALSE(data.ConsumeEnough(cost("Gem", 1), 1));
    EXPECT_TRUE(data.ConsumeEnough(cost("gold", 125), 2));
    EXPECT_TRUE(data.ConsumeEnough(cost("item", 1, 7), 3));  // the first stack counts
    EXPECT_FALSE(data.ConsumeEnough(cost("item", 1, 7), 4));
    EXPECT_FALSE(data.ConsumeEnough(cost("stamina", 1), 1));
    // 65536 × 65536 wraps to 0 in 32 bits; the price is still far beyond the purse.
    EXPECT_FALSE(data.ConsumeEnough(cost("gold", 65536), 65536));
    // The item path must carry the 64-bit total as well, or the wrapped 0 would be covered by the
    // stack of 3.
    EXPECT_FALSE(data.ConsumeEnough(cost("item", 65536, 7), 65536));

    EXPECT_EQ(data.ConsumeMaxUseTime(std::nullopt), -1);
    EXPECT_EQ(data.ConsumeMaxUseTime(cost("gold", 0)), -1);
    EXPECT_EQ(data.ConsumeMaxUseTime(cost(nullptr, 5)), 0);
    // Whole uses only: 250 / 100 = 2, and for gems 499 / 100 = 4.
    EXPECT_EQ(data.ConsumeMaxUseTime(cost("gold", 100)), 2);
    EXPECT_EQ(data.ConsumeMaxUseTime(cost("gem", 100)), 4);
    // 3 / 2 = 1 from the first stack; both stacks together would allow 26.
    EXPECT_EQ(data.ConsumeMaxUseTime(cost("item", 2, 7)), 1);
    EXPECT_EQ(data.ConsumeMaxUseTime(cost("ticket", 1)), 0);

    EXPECT_EQ(data.ItemAmount(7), 3);
    EXPECT_EQ(data.ItemAmount(8), 0);
    // Having no stack is not the same as having a stack of 0.
    EXPECT_FALSE(data.ItemEnough(8, 0));

    EXPECT_FALSE(data.IsEquipping("w1"));  // no loadouts yet
    // One loadout lacks the card list and the other the armour list, so the search also meets
    // missing lists. The weapon "" in the first is what an empty uuid would match.
    data.suitSet = std::vector<ClientData::SuitSet>(2);
    (*data.suitSet)[0].weapon = "";
    (*data.suitSet)[1].weapon = "w1";
    (*data.suitSet)[1].card = std::vector<std::string>{"c1"};
    (*data.suitSet)[0].armor = std::vector<std::string>{"a1"};
    for (const char* uuid : {"w1", "c1", "a1"})
        EXPECT_TRUE(data.IsEquipping(uuid)) << uuid;
    EXPECT_FALSE(data.IsEquipping(""));
    EXPECT_FALSE(data.IsEquipping("c2"));
}

TEST_F(ClientDataQueriesTest, StarsVoicesAndEndDates) {
    EXPECT_FALSE(data.IsStageStarCompleted(3, 1, Star::Pass));
    // Area "3", stage "1" holds two condition numbers out of order, so a star is found by search
    // and not by its position.
    data.progress = ClientData::StageProgress{{"3", {{"1", {6, 1}}}}};
    EXPECT_TRUE(data.IsStageStarCompleted(3, 1, Star::Pass));
    EXPECT_TRUE(data.IsStageStarCompleted(3, 1, Star::ClearanceMinutes));
    EXPECT_FALSE(data.IsStageStarCompleted(3, 1, Star::TotalDeaths));
    EXPECT_FALSE(data.IsStageStarCompleted(3, 2, Star::Pass));
    EXPECT_FALSE(data.IsStageStarCompleted(4, 1, Star::Pass));

    using Gender = ClientData::AvatarGender;
    EXPECT_EQ(ClientData::AvatarData::GetCVFile(Gender::GIRL, "3"), "VF_003");
    // The "00" is a fixed part of the name and not padding: "12" gives four digits.
    EXPECT_EQ(ClientData::AvatarData::GetCVFile(Gender::BOY, "12"), "VM_0012");
    ClientData::AvatarData look;
    look.gender = Gender::BOY;
    look.voiceID = "1";
    EXPECT_EQ(look.GetCVFileName(), "VM_001");

    ClientData::ShopData shop;
    EXPECT_TRUE(shop.IsNoEndTime());
    // A record without an end gives the default date, so callers ask IsNoEndTime to tell the cases
    // apart.
    EXPECT_EQ(shop.GetEndTime(), platform::DateTime());
    shop.time = TimePeriod("2020-01-01", "", std::nullopt, 0, 24);
    EXPECT_TRUE(shop.IsNoEndTime());
    // The new period takes effect because the earlier calls found no end and left the cache
    // unfilled.
    shop.time = TimePeriod("2020-01-01", "2030-05-06 07:08:09", std::nullopt, 0, 24);
    EXPECT_FALSE(shop.IsNoEndTime());
    EXPECT_EQ(shop.GetEndTime(), platform::DateTime::FromParts(2030, 5, 6, 7, 8, 9));
    shop.time->dateEnd = "2031-01-01";  // cached from the first use
    EXPECT_EQ(shop.GetEndTime(), platform::DateTime::FromParts(2030, 5, 6, 7, 8, 9));

    ClientData::LotteryData lottery;
    lottery.time = TimePeriod("", "2030-01-02", std::nullopt, 0, 24);
    // A date without a time of day means midnight at its start.
    EXPECT_EQ(lottery.GetEndTime(), platform::DateTime::FromParts(2030, 1, 2));

    ClientData::Item stack;
    EXPECT_TRUE(stack.IsNoEndTime());
    // A missing end text and an empty one both count as no end.
    stack.endTime = "";
    EXPECT_TRUE(stack.IsNoEndTime());
    stack.endTime = "2029-12-31 23:00:00";
    EXPECT_FALSE(stack.IsNoEndTime());
    EXPECT_EQ(stack.GetEndTime(), platform::DateTime::FromParts(2029, 12, 31, 23));
}

}  // namespace
