/*
 * Checks the texts that the Caption builders compose from ids, table rows and the caption table.
 * The fixture starts an engine and merges a small JSON table through LanguageLoader, so an
 * expected value is often a text from that table or, for a key the table lacks, the key itself in
 * double quotes. An empty string is a third outcome, expected where no row, kind or type matches.
 * Tests that depend on id ranges, item and weapon rows or tasks load those tables first in their
 * own body.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/data/tables/ConfigIntData.h"
#include "game/data/tables/ItemData.h"
#include "game/data/tables/TaskData.h"
#include "game/data/tables/WeaponData.h"
#include "game/services/Caption.h"
#include "game/services/LanguageLoader.h"
#include "platform/testing/TestEngine.h"

namespace {

using Sort = UISelector::SortType;

class CaptionBuildersTest : public ::testing::Test {
protected:
    // Several ids used below, such as item 8 and card type 2, have no entry here, so their lookups
    // come back as quoted keys; adding such an entry would break those expectations.
    void SetUp() override {
        LanguageLoader::GetInstance().AddNewEntries(std::string(R"({
            "gold": "金幣", "gem": "寶石", "CatergoryAll": "全部", "WeaponType_3": "雙刀",
            "StageName_2_15": "第十五關", "ItemName_-5": "負五", "ItemName_7": "藥水", "WeaponName_1000001": "木劍",
            "SortRare": "稀有度", "SortGetTime": "取得時間", "SortID": "編號",
            "StarConditionDescription_1": "{0} 分鐘內過關 {1}",
            "GoodsName_1": "禮包", "AreaName_3": "森林", "StageName_3_7": "深處",
            "TaskInfo_battle_win": "在{0}{1}勝利{2}次", "TaskInfo_battle_star": "{0}{1}{2}星{3}次",
            "TaskInfo_login": "登入{0}天", "TaskInfo_pvp_go_-1": "對戰{0}場", "TaskInfo_getitem": "取得{0}{1}個",
            "TaskInfo_equipquality": "{0}{1}{2}", "TaskInfo_dotask_daliy": "每日{0}", "TaskInfo_dotask": "任務{0}",
            "TaskInfo_9": "自訂{0}{1}{2}"
        })"));
    }
    // The form a lookup gives for a key without a caption: the key unchanged between two double
    // quotes.
    static std::string Quoted(const std::string& key) { return "\"" + key + "\""; }

    // As a member it exists before SetUp runs, and gtest builds a new fixture, and so a new
    // engine, for each test.
    platform::testing::TestEngine engine;
};

TEST_F(CaptionBuildersTest, SimpleBuildersSpellPrefixAndDecimalId) {
    struct Case {
        std::string got, expected;
    };
    // Weapon and item type 0 take the text of CatergoryAll, whose key has to keep this spelling.
    // Other ids follow their prefix in decimal with their sign: item -5 reads ItemName_-5, stage 2
    // and 15 read StageName_2_15. A sort value outside the named ones shows its number, as in
    // Sort17. Without star parameters {0} and {1} become empty, but the spaces beside them stay.
    const Case cases[] = {
        {Caption::GetWeaponType(0), "全部"},
        {Caption::GetItemType(0), "全部"},
        {Caption::GetWeaponType(3), "雙刀"},
        {Caption::GetCardType(2), Quoted("CardType_2")},
        {Caption::GetStageName(2, 15), "第十五關"},
        {Caption::GetStageTarget(2, -1), Quoted("StageTarget_2_-1")},
        {Caption::GetItemName(-5), "負五"},
        {Caption::GetItemInfo(7), Quoted("ItemInfo_7")},
        {Caption::GetSkillComponentName(400001), Quoted("SkillComponentName_400001")},
        {Caption::GetRare(3), Quoted("rare_3")},
        {Caption::GetLocationName("Lobby"), Quoted("Location_Lobby")},
        {Caption::GetLobbyNPCName(0), Quoted("LobbyNPCName_0")},
        {Caption::GetLotteryMarquee(12), Quoted("LotteryMarquee_12")},
        {Caption::GetSortTypeName(Sort::Rare), "稀有度"},
        {Caption::GetSortTypeName(Sort::GetTime), "取得時間"},
        {Caption::GetSortTypeName(Sort::ID), "編號"},
        {Caption::GetSortTypeName(Sort::SP), Quoted("SortSP")},
        {Caption::GetSortTypeName(static_cast<Sort>(17)), Quoted("Sort17")},
        {Caption::GetSortTypeName(static_cast<Sort>(-1)), Quoted("Sort-1")},
        {Caption::GetStarConditionDescription(1, std::vector<int>{3, -2}), "3 分鐘內過關 -2"},
        {Caption::GetStarConditionDescription(1, std::nullopt), " 分鐘內過關 "},
        {Caption::GetGiftName(ClientDataType::Gem, 0), "寶石"},
        {Caption::GetGiftName(ClientDataType::Item, 7), "藥水"},
        {Caption::GetGiftName(ClientDataType::Skill, 7), ""},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(cases[i].got, cases[i].expected);
    }
}

// Ids fall into blocks of serialRange: 1000001 / 1000000 = 1 is the weapon index, 7 / 1000000 = 0
// is the item index, and 5000000 lands in block 5, which has no index here.
TEST_F(CaptionBuildersTest, DataNameFollowsTheKindOfTheId) {
    ASSERT_TRUE(ConfigIntData::GetInstance().SetConfigIntDataInfo(
        R"([{"key": "serialRange", "content": 1000000}, {"key": "itemSerialIndex", "content": 0},
            {"key": "weaponSerialIndex", "content": 1}])"));
    EXPECT_EQ(Caption::GetDataName(1000001), "木劍");
    EXPECT_EQ(Caption::GetDataName(7), "藥水");
    EXPECT_EQ(Caption::GetDataInfo(7), Quoted("ItemInfo_7"));
    EXPECT_EQ(Caption::GetDataName(5000000), "");  // a block no kind claims
}

// Row and caption are separate conditions. Item 8 has a row but no caption and gives the quoted
// key, while gold gets its name with id 0 and no row at all.
TEST_F(CaptionBuildersTest, StuffAndGoodsNamesNeedATableRowAndAnExactType) {
    ASSERT_TRUE(ItemData::GetInstance().SetItemDataInfo(R"([{"id": 7}, {"id": 8}])"));
    ASSERT_TRUE(WeaponData::GetInstance().SetWeaponDataInfo(R"([{"id": 1000001}])"));
    EXPECT_EQ(Caption::GetStuffName("item", 7), "藥水");
    EXPECT_EQ(Caption::GetStuffName("item", 8), Quoted("ItemName_8"));
    EXPECT_EQ(Caption::GetStuffName("Item", 7), "");
    EXPECT_EQ(Caption::GetStuffName("item", 9), "");  // no row: empty, not the quoted key
    EXPECT_EQ(Caption::GetStuffName("weapon", 1000001), "木劍");
    EXPECT_EQ(Caption::GetStuffName("gold", 0), "金幣");
    EXPECT_EQ(Caption::GetStuffName(std::nullopt, 7), "");
    EXPECT_EQ(Caption::GetGiftName(std::optional<std::string>("gem"), 0), "寶石");

    // GoodsName_2 has no caption, so goods 2 fall back to the name of what they hold, here gold.
    // Goods 1 still hold gold too, but their own caption wins. Once the content is reset there is
    // nothing to fall back on, and the result is empty.
    ClientDataRecords::ShopData::GoodsData goods;
    goods.goodsID = 2;
    goods.goods = ClientDataRecords::ConsumeData{"gold", 0, 100};
    EXPECT_EQ(Caption::GetGoodsName(&goods), "金幣");
    goods.goodsID = 1;
    EXPECT_EQ(Caption::GetGoodsName(&goods), "禮包");
    goods.goodsID = 2;
    goods.goods.reset();
    EXPECT_EQ(Caption::GetGoodsName(&goods), "");
    EXPECT_EQ(Caption::GetGoodsName(nullptr), "");
}

// Task 1 has no caption of its own, so condition and param1 choose TaskInfo_battle_win; params 3
// and 7 become the area and stage names, and amount 5 fills {2}. When the condition has no line
// either, as for tasks 2 and 8, the task's own key comes back quoted. Task 10 ends there too,
// because the capital L of its condition does not match.
TEST_F(CaptionBuildersTest, TaskTextsTakeTheirOwnCaptionOrTheirConditionsLine) {
    ASSERT_TRUE(TaskData::GetInstance().SetTaskDataInfo(R"([
        {"id": 1, "condition": "battle", "param1": "win", "param2": 3, "param3": 7, "amount": 5},
        {"id": 2, "condition": "pvp", "param1": "go", "param2": 5, "amount": 1},
        {"id": 3, "condition": "pvp", "param1": "go", "param2": -1, "amount": 2},
        {"id": 4, "condition": "battle", "param1": "star", "param2": 3, "param3": 7, "param4": 3, "amount": 1},
        {"id": 5, "condition": "getitem", "param2": 7, "amount": 4},
        {"id": 6, "condition": "dotask", "param1": "daliy", "amount": 3},
        {"id": 7, "condition": "dotask", "amount": 6},
        {"id": 8, "condition": "dotask", "param1": "monthly", "amount": 6},
        {"id": 9, "condition": "equipquality", "param2": 4, "param3": 2, "amount": 1},
        {"id": 10, "condition": "Login", "amount": 1},
        {"id": 11, "condition": "login", "amount": 7}
    ])"));
    struct Case {
        int id;
        std::string text;
    };
    const Case cases[] = {
        {1, "在森林深處勝利5次"},
        {2, Quoted("TaskInfo_2")},  // pvp mode 5 has no line
        {3, "對戰2場"},
        {4, "森林深處3星1次"},
        {5, "取得藥水4個"},
        {6, "每日3"},
        {7, "任務6"},
        {8, Quoted("TaskInfo_8")},
        {9, "自訂421"},  // the task's own caption, with its condition's parameters
        {10, Quoted("TaskInfo_10")},
        {11, "登入7天"},
        {99, Quoted("TaskInfo_99")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(Caption::GetTaskInfo(c.id), c.text);
    }
    // The list holds finished texts in placeholder order. It is empty both for a condition without
    // a line and for an unknown id.
    EXPECT_EQ(Caption::GetTaskInfoParmByData(1), (std::vector<std::string>{"森林", "深處", "5"}));
    EXPECT_TRUE(Caption::GetTaskInfoParmByData(2).empty());
    EXPECT_TRUE(Caption::GetTaskInfoParmByData(99).empty());
    // The cast gives the null its row type. A null row yields an empty text, unlike the unknown id
    // 99, which yields its quoted key.
    EXPECT_EQ(Caption::GetTaskInfoByData(static_cast<const TaskData::TaskDataInfo*>(nullptr)), "");
}

}  // namespace
