/*
 * Checks the avatar text built from the player cache and from another player's reply. The fixture
 * fills the data tables with a few rows, and Dress fills the cache with a player who wears
 * something in every slot. One test compares that player's whole text, one leaves the cache empty,
 * and the last damages the dressed data step by step. Its steps build on one another, so their
 * order matters. Expected values follow from the table rows in SetUp and the numbers in Dress.
 */
#include "game/data/player/AvatarMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/data/player/ClientData.h"
#include "game/data/tables/ArmorData.h"
#include "game/data/tables/ConfigIntData.h"
#include "game/data/tables/PlayerLevelData.h"
#include "game/data/tables/SkillData.h"
#include "game/data/tables/WeaponData.h"
#include "platform/core/Json.h"
#include "platform/testing/TestEngine.h"

namespace {

using Records = ClientDataRecords;

// The keys of a map's text, in order.
std::vector<std::string> Keys(const std::string& text) {
    // The positions checked below rely on the parser keeping the order of the text. The parsed map
    // has its own variable because, before C++23, a range-for does not keep such an inner
    // temporary alive.
    std::vector<std::string> keys;
    const platform::Json map = platform::ParseJson(text).value();
    for (const auto& [key, value] : map.items())
        keys.push_back(key);
    return keys;
}

// The tables and the cache are reached through shared instances, so what a test changes is not
// held in the fixture itself.
class AvatarMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(ConfigIntData::GetInstance().SetConfigIntDataInfo(
            R"([{"key": "playerExpCurve", "content": 0}])"));
        // Armour parts 1 to 64, and hair (128), which the map has no slot for.
        ASSERT_TRUE(ArmorData::GetInstance().SetArmorDataInfo(
            R"([{"id": 201, "type": 1}, {"id": 202, "type": 2}, {"id": 203, "type": 4}, {"id": 204, "type": 8},
                {"id": 205, "type": 16}, {"id": 206, "type": 32}, {"id": 207, "type": 64}, {"id": 208, "type": 128},
                {"id": 209, "type": 2}])"));
        // The only weapon row: an owned weapon with id 102 is one without a row.
        ASSERT_TRUE(WeaponData::GetInstance().SetWeaponDataInfo(R"([{"id": 101, "type": 1, "sp": 150}])"));
        // Only levels 2 and 4 have rows; levels 0 and 5 serve as the missing ones.
        ASSERT_TRUE(PlayerLevelData::GetInstance().SetPlayerLevelDataInfo(
            R"([{"level": 2, "hp": 1100, "atk": 110}, {"level": 4, "hp": 1300, "atk": 130}])"));
        // `id` and `skillID` differ in every row, so the tests can see which of the two is
        // written.
        ASSERT_TRUE(SkillData::GetInstance().SetSkillDataInfo(
            R"([{"id": 41, "skillID": 10001}, {"id": 42, "skillID": 20001}, {"id": 43, "skillID": 30001},
                {"id": 44, "skillID": 40001}, {"id": 45, "skillID": 50001}])"));
    }

    // A girl at level 2 (130 experience on the built-in curve 0) wearing everything.
    void Dress() {
        data.userdata.emplace();
        data.userdata->name = "小明";
        data.userdata->experience = 130;
        data.userdata->rankPoint = 7;
        // The four ids all differ, so a value written under the wrong key shows.
        data.avatardata = Records::AvatarData{.gender = Records::AvatarGender::GIRL,
                                              .voiceID = "3",
                                              .faceID = "5",
                                              .hairID = "2",
                                              .hairColorID = "4"};
        data.armor.emplace();
        // Piece 3 gets uuid "a3", id 203, which is the leggings row, enhancement 3 and quality 3 %
        // 3 = 0; piece 7 gets quality 1.
        for (int part = 1; part <= 7; ++part) {
            Records::Armor piece;
            piece.uuid = "a" + std::to_string(part);
            piece.id = 200 + part;
            piece.enhancement = part;
            piece.quality = part % 3;
            data.armor->push_back(piece);
        }
        data.weapon.emplace(1);
        data.weapon->front().uuid = "w1";
        data.weapon->front().id = 101;
        data.weapon->front().enhancement = 9;
        data.weapon->front().quality = 2;
        data.card.emplace();
        Records::SuitSet worn;
        worn.weapon = "w1";
        // Worn in reverse, to show that the order of the keys does not come from the loadout.
        worn.armor = std::vector<std::string>{"a7", "a6", "a5", "a4", "a3", "a2", "a1"};
        worn.card.emplace();
        // Card 3 is "c3" with id 303 and experience 30, and it is both owned and worn.
        for (int n = 1; n <= 10; ++n) {
            Records::Card card;
            card.uuid = "c" + std::to_string(n);
            card.id = 300 + n;
            card._experience = n * 10;
            data.card->push_back(card);
            worn.card->push_back(card.uuid);
        }
        worn.skill = std::vector<int>{41, 42, 43, 44};
        // The owned skills 41 to 44 get levels 2 to 5, none of them the default 1.
        data.skill = std::vector<Records::Skill>(4);
        for (int i = 0; i < 4; ++i) {
            (*data.skill)[static_cast<size_t>(i)].skillID = 41 + i;
            (*data.skill)[static_cast<size_t>(i)].level = i + 2;
        }
        // An empty loadout stands first and the full one second, so reading index 0 by mistake
        // would give only defaults.
        data.suitSet = std::vector<Records::SuitSet>{Records::SuitSet(), worn};
        data.wearingSuitSet = 1;
    }

    // Declared first, so the engine is running before the next member asks for the cache instance.
    platform::testing::TestEngine engine;
    ClientData& data = ClientData::instance();
};

TEST_F(AvatarMapTest, AFullyEquippedPlayersMapKeyByKey) {
    Dress();
    // Compared as text and not as parsed JSON, because the order of the keys and the absence of
    // white space are part of the format.
    const std::string expected =
        R"({"CB_Name":"小明","CB_Gender":"0","CB_Exp":"130","CB_RankPoint":"7",)"
        R"("CB_Hat":"201","CB_Hat_Enhancement":"1","CB_Hat_Quality":"1",)"
        R"("CB_Cloth":"202","CB_Cloth_Enhancement":"2","CB_Cloth_Quality":"2",)"
        R"("CB_Leggings":"203","CB_Leggings_Enhancement":"3","CB_Leggings_Quality":"0",)"
        R"("CB_Hands":"204","CB_Hands_Enhancement":"4","CB_Hands_Quality":"1",)"
        R"("CB_Boots":"205","CB_Boots_Enhancement":"5","CB_Boots_Quality":"2",)"
        R"("CB_Back":"206","CB_Back_Enhancement":"6","CB_Back_Quality":"0",)"
        R"("CB_Extra":"207","CB_Extra_Enhancement":"7","CB_Extra_Quality":"1",)"
        R"("CB_Weapon":"101","CB_Weapon_Enhancement":"9","CB_Weapon_Quality":"2","CB_MaxSP":"150",)"
        R"("CB_Voice":"3","CB_Hair":"2","CB_HairColor":"4","CB_Eyes":"5","CB_PlayerHP":"1100","CB_ATK":"110",)"
        R"("CB_Card1":"301","CB_Card1_Exp":"10","CB_Card2":"302","CB_Card2_Exp":"20",)"
        R"("CB_Card3":"303","CB_Card3_Exp":"30","CB_Card4":"304","CB_Card4_Exp":"40",)"
        R"("CB_Card5":"305","CB_Card5_Exp":"50","CB_Card6":"306","CB_Card6_Exp":"60",)"
        R"("CB_Card7":"307","CB_Card7_Exp":"70","CB_Card8":"308","CB_Card8_Exp":"80",)"
        R"("CB_Card9":"309","CB_Card9_Exp":"90","CB_Card10":"310","CB_Card10_Exp":"100",)"
        R"("SkillID_Q":"10001","SkillLV_Q":"2","SkillID_W":"20001","SkillLV_W":"3",)"
        R"("SkillID_E":"30001","SkillLV_E":"4","SkillID_R":"40001","SkillLV_R":"5",)"
        R"("SkillID_T":"999999","SkillLV_T":"1"})";
    const std::string mine = data.GetAvatarJson();
    EXPECT_EQ(mine, expected);
    // 4 player keys, 21 for armour, 4 for the weapon, 4 for voice and looks, 2 level values, 20
    // for cards and 10 for skills make 65.
    EXPECT_EQ(Keys(mine).size(), 65u);

    // Another player's record with the same data: no voice, one key fewer, the rest the same.
    APIData::UserDataResponse other;
    other.userdata = data.userdata;
    other.avatardata = data.avatardata;
    other.armor = data.armor;
    other.weapon = data.weapon;
    other.card = data.card;
    other.skill = data.skill;
    other.suitSet = data.suitSet;
    other.wearingSuitSet = 1;
    std::string withoutVoice = expected;
    // Cuts the voice pair together with its comma, which leaves valid JSON with the other pairs
    // untouched.
    withoutVoice.erase(withoutVoice.find(R"("CB_Voice":"3",)"), std::string(R"("CB_Voice":"3",)").size());
    EXPECT_EQ(other.GetAvatarJson(), withoutVoice);
    EXPECT_EQ(Keys(other.GetAvatarJson()).size(), 64u);
    // Every id worn has a table row, so no lookup has anything to warn about.
    EXPECT_TRUE(engine.Log().Lines().empty());
}

// Dress is not called: there are no lists, no user and no look, yet all 65 keys have to be there.
TEST_F(AvatarMapTest, AnEmptyLoadoutAndAnAbsentCacheFillTheDefaults) {
    const std::string empty = data.GetAvatarJson();
    const std::vector<std::string> keys = Keys(empty);
    ASSERT_EQ(keys.size(), 65u);
    auto map = platform::ParseJson(empty).value();
    EXPECT_EQ(map["CB_Name"], "");
    EXPECT_EQ(map["CB_Gender"], "0");
    EXPECT_EQ(map["CB_PlayerHP"], "0");  // no level row for level 0
    for (const char* key :
         {"CB_Hat", "CB_Extra_Quality", "CB_Weapon", "CB_MaxSP", "CB_Card1", "CB_Card10_Exp"})
        EXPECT_EQ(map[key], "0") << key;
    // 55 keys come before the skills. With no skills worn, the ids fill 55 to 58 and the levels 59
    // to 62; for a dressed player they alternate.
    EXPECT_EQ(keys[55], "SkillID_Q");
    EXPECT_EQ(keys[58], "SkillID_R");
    EXPECT_EQ(keys[59], "SkillLV_Q");
    for (const char* key : {"SkillID_Q", "SkillID_W", "SkillID_E", "SkillID_R"})
        EXPECT_EQ(map[key], "-1");
    for (const char* key : {"SkillLV_Q", "SkillLV_R", "SkillLV_T"})
        EXPECT_EQ(map[key], "1");
    EXPECT_EQ(map["SkillID_T"], "999999");
    // Looks for the exact text in the raw output, since that is how other clients test it.
    EXPECT_TRUE(empty.find("\"CB_Gender\":\"0\"") != std::string::npos);
}

TEST_F(AvatarMapTest, InconsistentDataNeverBreaksTheMap) {
    Dress();
    // A reference into the list of loadouts: it stays valid because the test changes this entry
    // but never adds or removes one.
    Records::SuitSet& worn = (*data.suitSet)[1];
    worn.skill = std::vector<int>{41, 42, 43};  // three skills count as none
    worn.card = std::vector<std::string>{"c1", "nobody"};
    worn.armor = std::vector<std::string>{"a2", "hair", "a9"};
    // A default piece with only uuid and id set, so its enhancement is 0. Hair has a row of type
    // 128 and must be passed over without stopping the pieces after it.
    data.armor->push_back({});
    data.armor->back().uuid = "hair";
    data.armor->back().id = 208;
    data.armor->push_back({});
    data.armor->back().uuid = "a9";
    data.armor->back().id = 209;  // a second cloth: the later one wins
    data.avatardata->gender = Records::AvatarGender::BOY;
    data.userdata->experience = 600;  // level 5: no level row

    auto map = platform::ParseJson(data.GetAvatarJson()).value();
    EXPECT_EQ(map["CB_Gender"], "1");
    EXPECT_EQ(data.GetAvatarJson().find("\"CB_Gender\":\"0\""), std::string::npos);
    EXPECT_EQ(map["CB_Cloth"], "209");
    // The whole piece is replaced: the 2 of the first cloth must not remain beside the id of the
    // second.
    EXPECT_EQ(map["CB_Cloth_Enhancement"], "0");
    EXPECT_EQ(map["CB_Hat"], "0");
    EXPECT_EQ(map["CB_Card1"], "301");
    // The unknown second card leaves "0" in its own place, and the slots after it keep their
    // defaults.
    EXPECT_EQ(map["CB_Card2"], "0");
    EXPECT_EQ(map["CB_Card3_Exp"], "0");
    EXPECT_EQ(map["SkillID_Q"], "-1");
    EXPECT_EQ(map["SkillLV_Q"], "1");
    EXPECT_EQ(map["CB_PlayerHP"], "0");
    EXPECT_EQ(map["CB_ATK"], "0");

    // A skill without a row, a skill the player does not own, a weapon nobody owns.
    worn.skill = std::vector<int>{41, 99, 45, 44, 42};
    // Removes skill 44, the last one owned. It is still worn as the fourth skill, so R keeps its
    // id but falls to level 1. The fifth worn skill, 42, has no key.
    data.skill->pop_back();
    worn.weapon = "lost";
    map = platform::ParseJson(data.GetAvatarJson()).value();
    EXPECT_EQ(map["SkillID_Q"], "10001");
    EXPECT_EQ(map["SkillID_W"], "-1");
    EXPECT_EQ(map["SkillID_E"], "50001");
    EXPECT_EQ(map["SkillLV_E"], "1");  // 45 is not owned
    EXPECT_EQ(map["SkillLV_R"], "1");  // 44 no longer owned
    EXPECT_EQ(map["CB_Weapon"], "0");
    EXPECT_EQ(map["CB_MaxSP"], "0");

    // Empty slots (0, as a new player's loadout has them) read like a missing row, without a warning for
    // the lookup of no skill; a real id without a row still warns.
    worn.skill = std::vector<int>{41, 0, 0, 99};
    // The step before already looked up 99 and logged it; without clearing, that line would
    // satisfy the check below.
    engine.Log().Clear();
    map = platform::ParseJson(data.GetAvatarJson()).value();
    EXPECT_EQ(map["SkillID_W"], "-1");
    EXPECT_EQ(map["SkillID_E"], "-1");
    EXPECT_FALSE(engine.Log().AnyContains("Missing MainSkill Infomation: 0")) << engine.Log().Dump();
    EXPECT_TRUE(engine.Log().AnyContains("Missing MainSkill Infomation: 99"));
    worn.skill = std::vector<int>{41, 99, 45, 44, 42};

    // A weapon without a row keeps its keys but has no skill points.
    worn.weapon = "w1";
    // The owned weapon is found by its uuid as before; only the table lookup by id now fails.
    data.weapon->front().id = 102;
    map = platform::ParseJson(data.GetAvatarJson()).value();
    EXPECT_EQ(map["CB_Weapon"], "102");
    EXPECT_EQ(map["CB_MaxSP"], "0");

    // More than ten cards go on after the tenth.
    worn.card = std::vector<std::string>(12, "c1");
    // Cards 11 and 12 add two keys each, 65 + 4 = 69, and take position 55, where the skills began
    // before.
    const std::vector<std::string> keys = Keys(data.GetAvatarJson());
    EXPECT_EQ(keys.size(), 69u);
    EXPECT_EQ(keys[55], "CB_Card11");

    // The loadout index outside the list, and no lists at all.
    for (int index : {2, -1}) {
        data.wearingSuitSet = index;
        map = platform::ParseJson(data.GetAvatarJson()).value();
        EXPECT_EQ(map["CB_Weapon"], "0");
        EXPECT_EQ(map["CB_Card1"], "0");
        EXPECT_EQ(map.size(), 65u);
    }
    // Back to the full loadout, which still names a weapon and armour, while the lists of owned
    // items are gone: each uuid is then searched in an absent list.
    data.wearingSuitSet = 1;
    worn.card.reset();
    worn.skill.reset();
    data.armor.reset();
    data.card.reset();
    data.skill.reset();
    data.weapon.reset();
    map = platform::ParseJson(data.GetAvatarJson()).value();
    EXPECT_EQ(map["CB_Cloth"], "0");
    EXPECT_EQ(map["CB_Card1"], "0");
    EXPECT_EQ(map["SkillLV_Q"], "1");
    EXPECT_EQ(map.size(), 65u);
}

}  // namespace
