// The shape every master-data table shares: set, lookup, warnings, duplicates, failures, the state
// before the first load.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/testing/MasterTableCases.h"
#include "platform/testing/TestEngine.h"

namespace {

using platform::LogLevel;

// Googletest builds a new fixture for every test, so each one starts with its own engine. The
// tables are reached through the current engine, which keeps rows loaded in one test from showing
// up in another.
class MasterTablesTest : public ::testing::Test {
protected:
    platform::testing::TestEngine engine;
};

TEST_F(MasterTablesTest, EveryTableFindsItsRowAndWarnsLetterForLetterOnAMiss) {
    // Pins the number of cases, so a table dropped from the shared list fails here instead of
    // silently going untested. Adding a table means raising this number.
    ASSERT_EQ(MasterTableCases().size(), 27u);
    for (const MasterTableCase& table : MasterTableCases()) {
        SCOPED_TRACE(table.file);
        ASSERT_TRUE(table.set(table.rows(5)));
        // Cleared after the load so that the emptiness check below sees only what the successful
        // lookup writes. The lookup of 99 has to come last, because its warning would break that
        // check.
        engine.Log().Clear();
        EXPECT_TRUE(table.has(5));
        EXPECT_TRUE(engine.Log().Lines().empty()) << engine.Log().Dump();
        EXPECT_FALSE(table.has(99));
        EXPECT_TRUE(engine.Log().Contains(LogLevel::Warning, table.warning(99))) << engine.Log().Dump();
    }
}

TEST_F(MasterTablesTest, NegativeKeysAreWrittenInDecimal) {
    EXPECT_EQ(ItemData::GetInstance().GetItemInfo(-12), nullptr);
    EXPECT_TRUE(engine.Log().Contains(LogLevel::Warning, "Missing Item Infomation: -12"));
    // A key of two parts is written with a comma and no space, here -1,0. The expected texts keep
    // the spelling of the messages exactly, so correcting a word in a table breaks its test.
    EXPECT_EQ(UpgradeCostTypeData::GetInstance().GetUpgradeCostTypeInfo(-1, 0), nullptr);
    EXPECT_TRUE(engine.Log().Contains(LogLevel::Warning, "Missin UpgradeCostType Infomation: -1,0"));
}

// Zero is not a reserved "no item" value: it misses with a warning while no such row exists, and
// is found once a row with id 0 is loaded.
TEST_F(MasterTablesTest, ItemIdZeroIsSearchedLikeAnyOther) {
    EXPECT_EQ(ItemData::GetInstance().GetItemInfo(0), nullptr);
    EXPECT_TRUE(engine.Log().Contains(LogLevel::Warning, "Missing Item Infomation: 0"));
    ASSERT_TRUE(ItemData::GetInstance().SetItemDataInfo(R"([{"id": 0, "usage": 1}])"));
    EXPECT_EQ(ItemData::GetInstance().GetItemInfo(0)->usage, 1);
}

TEST_F(MasterTablesTest, ALoadReplacesTheWholeList) {
    for (const MasterTableCase& table : MasterTableCases()) {
        SCOPED_TRACE(table.file);
        ASSERT_TRUE(table.set(table.rows(5)));
        ASSERT_TRUE(table.set(table.rows(6)));
        EXPECT_TRUE(table.has(6));
        // Row 5 came from the first load and is absent from the second, so finding it here would
        // mean that loads append or merge.
        EXPECT_FALSE(table.has(5));
    }
}

// A load is all or nothing. The text with the trailing 3 begins with a good row, so rows must not
// reach the table until the whole text has been accepted.
TEST_F(MasterTablesTest, ATextThatIsNotAnArrayOfRowsFailsAndKeepsTheRows) {
    const std::vector<std::string> badTexts = {
        "[{\"id\": 1",             // cut short
        "{\"id\": 1}",             // one object, not an array
        "[{\"id\": 1}, 3]",        // an array holding a number
        "[{\"id\": 1}] trailing",  // garbage after the array
        "null",
    };
    for (const MasterTableCase& table : MasterTableCases()) {
        SCOPED_TRACE(table.file);
        ASSERT_TRUE(table.set(table.rows(5)));
        for (const std::string& text : badTexts) {
            platform::Status status = table.set(text);
            EXPECT_FALSE(status) << text;
            EXPECT_FALSE(status.error().empty()) << text;
        }
        // Checked once after all five bad texts, which run against the same loaded row 5, so a
        // single failure that dropped the rows would show here.
        EXPECT_TRUE(table.has(5));
    }
}

TEST_F(MasterTablesTest, AMistypedMemberFailsNamingIt) {
    platform::Status status =
        WeaponData::GetInstance().SetWeaponDataInfo(R"([{"id": 1}, {"id": 2, "sp": "many"}])");
    ASSERT_FALSE(status);
    // The error holds the path to the bad member, with rows counted from zero: the row with id 2
    // is the second in the array, hence [1].sp.
    EXPECT_NE(status.error().find("[1].sp"), std::string::npos) << status.error();
    // 300 does not fit the weapon kind's byte.
    EXPECT_FALSE(WeaponData::GetInstance().SetWeaponDataInfo(R"([{"id": 1, "type": 300}])"));
    // A fraction is refused for an integer member rather than cut down to 1.
    EXPECT_FALSE(ConfigIntData::GetInstance().SetConfigIntDataInfo(R"([{"key": "a", "content": 1.5}])"));
}

// Empty text counts as a successful load, yet it takes the list away, unlike the malformed texts
// above, which fail and keep the old rows.
TEST_F(MasterTablesTest, AnEmptyTextLeavesTheTableUnset) {
    for (const MasterTableCase& table : MasterTableCases()) {
        const std::string file = table.file;
        // These two do not follow the unsetting rule. For the behaviours, the next test checks
        // that empty text keeps what was loaded.
        if (file == "AI.json" || file == "SkillComponent.json") continue;
        SCOPED_TRACE(file);
        ASSERT_TRUE(table.set(table.rows(5)));
        EXPECT_TRUE(table.set(""));
        EXPECT_FALSE(table.has(5));
    }
    // A missed lookup alone cannot tell an unset table from a list without rows, so these look at
    // the optional itself.
    EXPECT_FALSE(WeaponData::GetInstance().GetTable().has_value());
    EXPECT_FALSE(ConfigIntData::GetInstance().GetTable().has_value());
    EXPECT_FALSE(LobbyNPCData::GetInstance().GetTable().has_value());
    EXPECT_FALSE(TaskData::GetInstance().GetTaskDataInfos().has_value());
}

TEST_F(MasterTablesTest, AnEmptyBehaviourTextKeepsTheBehaviours) {
    AIData& ai = AIData::GetInstance();
    ASSERT_TRUE(ai.Setup(R"([{"id": 4}])"));
    // Runs once with empty text and once with no text at all; both must be treated alike.
    for (std::optional<std::string_view> text :
         {std::optional<std::string_view>(""), std::optional<std::string_view>()}) {
        // Without clearing, the warning from the first pass would satisfy the check in the second.
        engine.Log().Clear();
        EXPECT_TRUE(ai.Setup(text));
        EXPECT_TRUE(engine.Log().Contains(LogLevel::Warning, "aidata setup null data"));
        ASSERT_EQ(ai.table.size(), 1u);
        EXPECT_EQ(ai.Find(4).id, 4);
    }
}

TEST_F(MasterTablesTest, WithDuplicateKeysTheFirstRowWins) {
    ASSERT_TRUE(WeaponData::GetInstance().SetWeaponDataInfo(
        R"([{"id": 7, "name": "first"}, {"id": 8}, {"id": 7, "name": "second"}])"));
    EXPECT_EQ(WeaponData::GetInstance().GetWeaponDataInfo(7)->name, "first");
    EXPECT_EQ(WeaponData::GetInstance().Get(7)->name, "first");

    ASSERT_TRUE(ConfigIntData::GetInstance().SetConfigIntDataInfo(
        R"([{"key": "k", "content": 1}, {"key": "k", "content": 2}])"));
    EXPECT_EQ(ConfigIntData::GetInstance().GetConfig("k"), 1);

    // Both parts of the key must match: level 2 occurs twice and gives the earlier 5, while the
    // level 3 row shares only the type and gives its own 6.
    ASSERT_TRUE(UpgradeCostTypeData::GetInstance().SetUpgradeCostTypeDataInfo(
        R"([{"type": 1, "level": 2, "consumeGold": 5}, {"type": 1, "level": 3, "consumeGold": 6},
            {"type": 1, "level": 2, "consumeGold": 7}])"));
    EXPECT_EQ(UpgradeCostTypeData::GetInstance().GetUpgradeCostTypeInfo(1, 2)->consumeGold, 5);
    EXPECT_EQ(UpgradeCostTypeData::GetInstance().GetUpgradeCostTypeInfo(1, 3)->consumeGold, 6);

    ASSERT_TRUE(AIData::GetInstance().Setup(R"([{"id": 3, "content": [{"hp": 40}]}, {"id": 3}])"));
    // Only the first row with id 3 has content, so a size of 1 proves that row was chosen; the
    // later one would give 0.
    EXPECT_EQ(AIData::GetInstance().Find(3).content.size(), 1u);

    ASSERT_TRUE(SocialAnimationData::GetInstance().SetSocialAnimationInfo(
        R"([{"key": 2, "fileName": "a"}, {"key": 2, "fileName": "b"}])"));
    EXPECT_EQ(SocialAnimationData::GetInstance().GetConfig(2), "a");
}

TEST_F(MasterTablesTest, ALookupHandsOutTheRowItself) {
    ASSERT_TRUE(CardData::GetInstance().SetCardDataInfo(R"([{"id": 1}, {"id": 2}])"));
    // Bound by reference on purpose, since a copied list would hold its rows at other addresses
    // and the pointer comparison below would fail. Because lookups point into the list, a row
    // pointer should not be kept across a later load.
    const auto& list = *CardData::GetInstance().GetTable();
    EXPECT_EQ(CardData::GetInstance().GetCardDataInfo(2), &list[1]);
}

TEST_F(MasterTablesTest, TextKeysAreExactAndCaseSensitive) {
    ASSERT_TRUE(EnhanceValueData::GetInstance().SetEnhanceValueDataInfo(R"([{"type": "weapon"}])"));
    EXPECT_NE(EnhanceValueData::GetInstance().GetEnhanceValueInfo("weapon"), nullptr);
    EXPECT_EQ(EnhanceValueData::GetInstance().GetEnhanceValueInfo("Weapon"), nullptr);
    // The trailing space is part of the key, so nothing is trimmed before comparing.
    EXPECT_EQ(EnhanceValueData::GetInstance().GetEnhanceValueInfo("weapon "), nullptr);
    EXPECT_TRUE(engine.Log().Contains(LogLevel::Warning, "Missin EnhanceValue Infomation: Weapon"));
}

TEST_F(MasterTablesTest, BeforeTheFirstLoad) {
    // Unset tables answer lookups with their warnings, like a miss.
    EXPECT_EQ(BuffData::GetInstance().GetBuffInfo(1), nullptr);
    EXPECT_TRUE(engine.Log().Contains(LogLevel::Warning, "Missing Buff Infomation: 1"));
    // This lookup returns text rather than a row pointer, so a miss gives an empty string and only
    // the warning tells it from a row whose text is empty.
    EXPECT_EQ(SocialAnimationData::GetInstance().GetConfig(7), "");
    EXPECT_TRUE(engine.Log().Contains(LogLevel::Warning, "Cannot find socialAnimation: 7"));
    EXPECT_EQ(ExpCurveData::GetInstance().GetExpCurveDataInfo(3), nullptr);
    EXPECT_TRUE(engine.Log().Contains(LogLevel::Warning, "Missing ExpCurve Infomation: 3"));

    // Tables differ in how they start. These seven hold no list at all, so callers must test the
    // optional before reading it, whereas the skills and lobby NPCs below start with a list of
    // zero rows.
    EXPECT_FALSE(ConfigStringData::GetInstance().GetTable());
    EXPECT_FALSE(ConfigIntData::GetInstance().GetTable());
    EXPECT_FALSE(BannerData::GetInstance().GetTable());
    EXPECT_FALSE(LoadingBannerData::GetInstance().GetTable());
    EXPECT_FALSE(SocialAnimationData::GetInstance().GetTable());
    EXPECT_FALSE(TaskData::GetInstance().GetTaskDataInfos());
    EXPECT_FALSE(PrescriptionData::GetInstance().GetPrescriptionDataInfos());
    ASSERT_TRUE(SkillData::GetInstance().GetSkillInfos());
    EXPECT_TRUE(SkillData::GetInstance().GetSkillInfos()->empty());
    ASSERT_TRUE(LobbyNPCData::GetInstance().GetTable());
    EXPECT_TRUE(LobbyNPCData::GetInstance().GetTable()->empty());
    EXPECT_TRUE(AIData::GetInstance().table.empty());
    // These four already hold rows before any load, so changing their built-in rows means changing
    // the counts here.
    EXPECT_EQ(WeaponData::GetInstance().GetTable()->size(), 11u);
    EXPECT_EQ(ArmorData::GetInstance().GetTable()->size(), 41u);
    EXPECT_EQ(CardData::GetInstance().GetTable()->size(), 5u);
    EXPECT_EQ(ExpCurveData::GetInstance().GetTable()->size(), 1u);
}

TEST_F(MasterTablesTest, ExpCurveLookupOnAnUnsetTable) {
    ASSERT_TRUE(ExpCurveData::GetInstance().SetExpCurveDataInfo(""));
    engine.Log().Clear();
    // With no list the lookup stops at its own message and never reports a missing row. In the
    // test above the same table still held its one starting row, so id 3 was an ordinary miss
    // there.
    EXPECT_EQ(ExpCurveData::GetInstance().GetExpCurveDataInfo(0), nullptr);
    EXPECT_TRUE(engine.Log().Contains(LogLevel::Warning, "ExpCurve still not initialize."));
    EXPECT_FALSE(engine.Log().AnyContains("Missing ExpCurve"));
}

TEST_F(MasterTablesTest, TablesBelongToTheirEngine) {
    ASSERT_TRUE(ItemData::GetInstance().SetItemDataInfo(R"([{"id": 1}])"));
    {
        // While this second engine lives it is the current one, so lookups see its fresh tables:
        // no item 1, and the weapons back at their starting rows. When the block ends, the outer
        // engine and its item are current again.
        platform::testing::TestEngine other;
        EXPECT_EQ(ItemData::GetInstance().GetItemInfo(1), nullptr);
        EXPECT_EQ(WeaponData::GetInstance().GetTable()->size(), 11u);
    }
    EXPECT_NE(ItemData::GetInstance().GetItemInfo(1), nullptr);
}

TEST_F(MasterTablesTest, AbsentKeysKeepTheRowDefaults) {
    ASSERT_TRUE(NPCData::GetInstance().SetNPCDataInfo(R"([{"id": 9, "maxSP": 7}])"));
    const NPCData::NPCDataInfo* npc = NPCData::GetInstance().GetNPCDataInfo(9);
    for (int slot : {npc->skillID_Q, npc->skillID_W, npc->skillID_E, npc->skillID_R, npc->skillID_T})
        EXPECT_EQ(slot, -1);
    EXPECT_EQ(npc->appearFX, "");
    EXPECT_FALSE(npc->isBoss);
    EXPECT_TRUE(npc->loots.empty());

    ASSERT_TRUE(BuffData::GetInstance().SetBuffInfo(R"([{"id": 1, "sparameter2": "5,6"}])"));
    EXPECT_EQ(BuffData::GetInstance().GetBuffInfo(1)->sparameter1, "");
    EXPECT_EQ(BuffData::GetInstance().GetBuffInfo(1)->sparameter2, "5,6");

    ASSERT_TRUE(QualityValueData::GetInstance().SetQualityValueDataInfo(
        R"([{"rare": 1, "need": [{"quality": 2, "value": 40}]}, {"rare": 3}])"));
    EXPECT_EQ(QualityValueData::GetInstance().GetQualityValueInfo(1)->need->front().value, 40);
    // An absent list of needs stays without a value, which differs from a list that is present but
    // empty.
    EXPECT_FALSE(QualityValueData::GetInstance().GetQualityValueInfo(3)->need);

    ASSERT_TRUE(LobbyNPCData::GetInstance().SetLobbyNPCDataInfo(
        R"([{"id": 2, "prefabType": 1, "position": [2.5, 0, -4], "SPTag": ["rank_0"], "SPFunction": [1]}])"));
    const LobbyNPCData::LobbyNPCDataInfo* lobbyNpc = LobbyNPCData::GetInstance().GetLobbyNPCDataInfo(2);
    EXPECT_EQ(lobbyNpc->prefabType, 1);
    // Whole numbers in the text are accepted for float members, so 0 and -4 load beside 2.5.
    EXPECT_EQ(lobbyNpc->position, (std::vector<float>{2.5f, 0, -4}));
    EXPECT_EQ(lobbyNpc->SPTag, std::vector<std::string>{"rank_0"});
    EXPECT_EQ(lobbyNpc->story, "");
    EXPECT_FALSE(lobbyNpc->time);
}

TEST_F(MasterTablesTest, RowsWriteBackWithTheirIdFirst) {
    ASSERT_TRUE(ItemData::GetInstance().SetItemDataInfo(R"([{"rare": 2, "id": 3}])"));
    const ItemData::ItemDataInfo* item = ItemData::GetInstance().GetItemInfo(3);
    ASSERT_NE(item, nullptr);
    const std::string text = platform::ToJsonText(*item);
    // Searching backwards from position 0 can only match at the very start, which makes this a
    // prefix check. The input gave rare before id and no type, so the output follows the declared
    // order and writes defaults too.
    EXPECT_EQ(text.rfind("{\"id\":3,\"type\":0,\"rare\":2", 0), 0u) << text;
    EXPECT_EQ(text.find("_dataType"), std::string::npos);
}

}  // namespace
