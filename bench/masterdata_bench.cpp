// Loading a master-data set of realistic size: the client's road (unpack the archive into the cache
// folder, decipher every table through LocalDatabase::GetTable, parse its JSON) against the bare
// libraries doing the same work on the same bytes (libzip in memory, OpenSSL Base64 and AES, nlohmann).
// Mapping rows onto the table classes is not part of either figure.
#include <benchmark/benchmark.h>

#include <openssl/evp.h>
#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/data/tables/LocalDatabase.h"
#include "game/server/BuildSettings.h"
#include "game/services/LanguageLoader.h"
#include "platform/core/Files.h"
#include "platform/core/Json.h"
#include "platform/engine/Engine.h"
#include "platform/testing/TestEngine.h"
#include "tools/masterdata_builder/MasterDataBuilder.h"

namespace {

using platform::Json;
using Tables = std::vector<MasterDataBuilder::Table>;

// A small deterministic generator, so every run builds the same set.
class Dice {
public:
    // A linear congruential step modulo 2^32, relying on unsigned wraparound. The low bits of such
    // a generator repeat quickly (the lowest simply alternates), so the low 8 are dropped and the
    // result lies in 0 to 2^24 - 1.
    uint32_t Next() {
        state_ = state_ * 1664525u + 1013904223u;
        return state_ >> 8;
    }
    // Both ends are included: Range(1, 6) takes the draw modulo 6, 0 to 5, and adds 1. hi must not
    // be below lo; hi = lo - 1 would divide by zero. Equal ends still use up a draw.
    int Range(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<uint32_t>(hi - lo + 1)); }
    // Gives 0 to 0.9999 in steps of 0.0001, so 1 is not reached.
    float Unit() { return static_cast<float>(Next() % 10000) / 10000.0f; }
    // Two to five syllables of three UTF-8 bytes each, so a name takes 6 to 15 bytes and gives the
    // parsers non-ASCII text to handle.
    std::string Name() {
        // The draw below takes the remainder by 20, the number of entries here; change both
        // together.
        static const char* const kSyllables[] = {"火", "冰", "雷", "風", "劍", "盾", "槍", "杖", "龍", "王",
                                                 "之", "森", "城", "夜", "光", "影", "鐵", "銀", "金", "詩"};
        std::string out;
        // The length is drawn once, in the initializer, before any syllable.
        for (int i = Range(2, 5); i > 0; --i)
            out += kSyllables[Next() % 20];
        return out;
    }
    // The number is not padded, so names vary in length; an empty prefix gives just the digits,
    // still as a string.
    std::string Asset(const char* prefix) { return std::string(prefix) + std::to_string(Range(0, 999)); }
    Json Ints(int count, int lo, int hi) {
        // Started as an array so that a count of 0 yields an empty array and not null.
        Json out = Json::array();
        for (int i = 0; i < count; ++i)
            out.push_back(Range(lo, hi));
        return out;
    }

private:
    // The fixed seed makes the set repeatable. Each draw moves this one state on, so adding,
    // removing or reordering a draw in one table changes the values drawn after it, in the later
    // tables as well.
    uint32_t state_ = 20170309u;
};

// Makes the time window shared by areas, banners, tasks and lobby NPCs. The draws stand in braced
// lists, which C++ evaluates from left to right, so their order is fixed.
Json Window(Dice& d) {
    // About one window in four is unrestricted: empty dates, no weekdays and hours 0 to 24.
    if (d.Range(0, 3) == 0)
        return {{"dateBegin", ""},
                {"dateEnd", ""},
                {"weekdays", Json::array()},
                {"hourBegin", 0},
                {"hourEnd", 24}};
    // The month is drawn from 1 to 9 because the text already supplies its leading 0. hourBegin is
    // at most 12 and hourEnd at least 13, so the hours are never empty or reversed. The weekdays
    // are independent draws and may repeat.
    return {{"dateBegin", "2017-0" + std::to_string(d.Range(1, 9)) + "-01"},
            {"dateEnd", "2030-12-31 23:59:59"},
            {"weekdays", d.Ints(d.Range(0, 3), 0, 6)},
            {"hourBegin", d.Range(0, 12)},
            {"hourEnd", d.Range(13, 24)}};
}

// Builds one table's text from a callable that turns a row index into a Json object. Rows are
// asked for in index order, which keeps the sequence of draws fixed.
template <typename Row>
std::string Rows(int count, Row row) {
    Json rows = Json::array();
    for (int i = 0; i < count; ++i)
        rows.push_back(row(i));
    // dump() without an indent writes no whitespace, so the sizes reported later are those of
    // compact JSON. A count of 0 gives an empty array.
    return rows.dump();
}

// Row counts of a shipped game of this kind: thousands in the equipment, skill and caption tables.
Tables GenerateMasterData() {
    // One generator serves all the tables, captured by reference in the row lambdas, so the order
    // of the tables below is part of what makes the set repeatable.
    Dice d;
    Tables t;
    // Ids run from 10000000 to 10002999. Skills, NPC loot, tasks, prescriptions and upgrade costs
    // draw item ids from exactly this range, so a new row count here means changing their limits
    // as well.
    t.emplace_back("Item.json", Rows(3000, [&](int i) {
                       // A braced list whose elements are all pairs starting with a string becomes
                       // a JSON object; other lists become arrays. The nested values below rely on
                       // the same rule.
                       return Json{{"id", 10000000 + i},
                                   {"type", d.Range(1, 6)},
                                   {"rare", d.Range(1, 5)},
                                   {"usage", d.Range(0, 1)},
                                   {"qualityValue", d.Range(0, 100)},
                                   {"enhanceValue", d.Range(0, 100)},
                                   {"atlasName", d.Asset("ITEM_")},
                                   {"iconName", d.Asset("ICON_ITEM_")}};
                   }));
    // Ids run from 1000000 to 1001999, the range NPC loot draws from. pskill1 lands on one of the
    // 800 rows of Passive.json; the other two slots are 0 throughout.
    t.emplace_back("Weapon.json", Rows(2000, [&](int i) {
                       return Json{{"id", 1000000 + i},
                                   {"type", d.Range(1, 5)},
                                   {"name", d.Name()},
                                   {"atlasName", d.Asset("WEAPON_")},
                                   {"iconName", d.Asset("ICON_WEAPON_")},
                                   {"prefabName", d.Asset("WEAPON_")},
                                   {"qualityMax", 5},
                                   {"sp", d.Range(50, 200)},
                                   {"moveSpeed", d.Range(80, 120)},
                                   {"defRate", d.Unit()},
                                   {"atkAlpha", d.Range(0, 500)},
                                   {"atkBeta", d.Range(0, 500)},
                                   {"atkGamma", d.Range(0, 500)},
                                   {"pskill1", 6000000 + d.Range(0, 799)},
                                   {"pskill2", 0},
                                   {"pskill3", 0},
                                   {"rare", d.Range(1, 5)}};
                   }));
    t.emplace_back("Armor.json", Rows(4000, [&](int i) {
                       // The type is a single bit, 1, 2, 4, 8 or 16, unlike the weapon's plain
                       // number from 1 to 5.
                       return Json{{"id", 2000000 + i},
                                   {"type", 1 << d.Range(0, 4)},
                                   {"gender", d.Range(0, 2)},
                                   {"name", d.Name()},
                                   {"prefabName", d.Asset("PF_AVATAR_")},
                                   {"qualityMax", 5},
                                   {"hp", d.Range(0, 900)},
                                   {"def", d.Range(0, 300)},
                                   {"defAlpha", d.Range(0, 90)},
                                   {"defBeta", d.Range(0, 90)},
                                   {"defGamma", d.Range(0, 90)},
                                   {"toughness", d.Range(0, 9)},
                                   {"pskill1", 0},
                                   {"pskill2", 0},
                                   {"pskill3", 0},
                                   {"atlasName", "ARMOR_01"},
                                   {"iconName", d.Asset("PF_CLOTH_")},
                                   {"texPrefix", d.Asset("")},
                                   {"rare", d.Range(1, 5)}};
                   }));
    // expCurve is drawn from 0 to 19, the curve numbers of the 20 rows in ExpCurve.json, and
    // pskill1 from the ids of Passive.json.
    t.emplace_back("Card.json", Rows(1500, [&](int i) {
                       return Json{{"id", 3000000 + i},
                                   {"rare", d.Range(1, 5)},
                                   {"name", d.Name()},
                                   {"atlasName", "CARD_01"},
                                   {"iconName", d.Asset("")},
                                   {"image", d.Asset("CARD_IMG_")},
                                   {"atkAlpha", d.Range(0, 300)},
                                   {"atkBeta", d.Range(0, 300)},
                                   {"atkGamma", d.Range(0, 300)},
                                   {"defAlpha", d.Range(0, 300)},
                                   {"defBeta", d.Range(0, 300)},
                                   {"defGamma", d.Range(0, 300)},
                                   {"pskill1", 6000000 + d.Range(0, 799)},
                                   {"pskill1RequireLV", d.Range(1, 30)},
                                   {"pskill2", 0},
                                   {"pskill2RequireLV", 0},
                                   {"pskill3", 0},
                                   {"pskill3RequireLV", 0},
                                   {"expCurve", d.Range(0, 19)},
                                   {"baseLevel", 20},
                                   {"maxLimit", 5},
                                   {"saleExp", d.Range(10, 500)},
                                   {"cv", d.Asset("cv_")}};
                   }));
    // Components form chains of five. Row 3 has id 10003 and points to 10004; row 4 has id 10004
    // and ends its chain with -1; row 5 starts the next. The 3000 rows make 600 chains.
    t.emplace_back("SkillComponent.json", Rows(3000, [&](int i) {
                       // Both buff lists may be empty and draw from the 1000 ids of Buff.json.
                       // damageVolumeID is either -1 or one of the 300 ids of DamageVolume.json.
                       return Json{{"id", 10000 + i},
                                   {"nextSkillID", i % 5 == 4 ? -1 : 10001 + i},
                                   {"name", d.Name()},
                                   {"animationName", d.Asset("Blade_Atk")},
                                   {"useSP", d.Range(0, 30)},
                                   {"cdTimeMs", d.Range(0, 9000)},
                                   {"nextLearnLevel", d.Range(1, 5)},
                                   {"power", d.Unit() * 3},
                                   {"selfBuffStart", d.Ints(d.Range(0, 2), 5000000, 5000999)},
                                   {"buff", d.Ints(d.Range(0, 3), 5000000, 5000999)},
                                   {"isKnock", d.Range(0, 1) == 1},
                                   {"isStun", d.Range(0, 4) == 0},
                                   {"StunPower", 2},
                                   {"alpha", d.Range(0, 50)},
                                   {"distance", {{"x", 0}, {"y", d.Range(2, 12)}}},
                                   {"damageVolumeID", d.Range(-1, 299)}};
                   }));
    // skillID steps by five, so each skill starts at the head of a chain in SkillComponent.json:
    // skill 0 at 10000, skill 499 at 12495. That needs at least 2500 components. upgradeCostType
    // stays within the ten types of UpgradeCostType.json.
    t.emplace_back("Skill.json", Rows(500, [&](int i) {
                       return Json{{"id", 4000000 + i},
                                   {"skillID", 10000 + 5 * i},
                                   {"occupation", d.Range(1, 5)},
                                   {"maxLevel", 10},
                                   {"learnLevel", d.Range(-1, 60)},
                                   {"learnItem", 10000000 + d.Range(0, 2999)},
                                   {"upgradeCostType", d.Range(1, 10)},
                                   {"powerType", d.Range(0, 2)},
                                   {"atlasName", "SKILL_01"},
                                   {"iconName", d.Asset("ICON_SKILL_")}};
                   }));
    // Ids run from 5000000 to 5000999, the limits that components and passives draw their buff ids
    // from.
    t.emplace_back("Buff.json", Rows(1000, [&](int i) {
                       return Json{{"id", 5000000 + i},
                                   {"name", d.Name()},
                                   {"type", d.Range(0, 23)},
                                   {"parameter1", d.Range(0, 500)},
                                   {"parameter2", d.Range(0, 500)},
                                   {"parameter3", d.Range(0, 50)},
                                   {"parameter4", 0},
                                   {"parameter5", d.Range(0, 100)},
                                   {"sparameter1", "1,2"},
                                   {"sparameter2", ""},
                                   {"powerType", d.Range(0, 2)},
                                   {"maxStackCount", d.Range(1, 5)},
                                   {"duration", d.Range(1, 999)},
                                   {"isShowIcon", d.Range(0, 1) == 1},
                                   {"atlasName", "BUFF_01"},
                                   {"iconName", d.Asset("ICON_BUFF_")},
                                   {"buffFX", d.Asset("_buff_")}};
                   }));
    // Ids run from 6000000 to 6000799, which is why weapons, cards and NPCs draw an offset of at
    // most 799. The two trigger buffs are independent draws and may be the same.
    t.emplace_back("Passive.json", Rows(800, [&](int i) {
                       return Json{{"id", 6000000 + i},
                                   {"name", d.Name()},
                                   {"type", d.Range(0, 11)},
                                   {"parameter1", d.Range(0, 100)},
                                   {"parameter2", d.Range(0, 100)},
                                   {"sparameter1", ""},
                                   {"triggerBuff", d.Ints(2, 5000000, 5000999)},
                                   {"iconID", d.Range(0, 99)}};
                   }));
    t.emplace_back("Song.json", Rows(60, [&](int i) {
                       // The stages are built before the row, so their draws come before the
                       // song's name and type.
                       Json stages = Json::array();
                       // Three stages with thresholds 0, 40 and 80, each pointing to a row of
                       // SkillComponent.json.
                       for (int s = 0; s < 3; ++s)
                           stages.push_back({{"threshold", s * 40},
                                             {"target", d.Range(0, 2)},
                                             {"skillID", 10000 + d.Range(0, 2999)},
                                             {"functionID", 1},
                                             {"functionParam", {0}},
                                             {"chargePrefabName", d.Asset("_song_")},
                                             {"isDirect", true}});
                       return Json{{"id", 7000000 + i}, {"name", d.Name()},      {"audioName", "bpm180"},
                                   {"BPM", 180},        {"type", d.Range(0, 2)}, {"songSkill", stages},
                                   {"icon", "icon"}};
                   }));
    t.emplace_back("QuestData/AreaInfo.json", Rows(30, [&](int i) {
                       // Areas form one line: the first has an empty prevArea, and area 8000005
                       // lists 8000004. levelLimit rises by two per area, from 0 to 58.
                       return Json{{"id", 8000000 + i},
                                   {"name", d.Name()},
                                   {"time", Window(d)},
                                   {"levelLimit", i * 2},
                                   {"prevArea", i ? Json{8000000 + i - 1} : Json::array()}};
                   }));
    t.emplace_back(
        "NPC.json", Rows(1500, [&](int i) {
            // Every twentieth row, starting with the first, is a boss, 75 in all. The shield is
            // either 0 or 500. The skill, passive, item, weapon and AI ids are drawn from the
            // ranges of the tables they point into, and loots is an array of two objects, one item
            // and one weapon.
            return Json{
                {"id", 9000000 + i},
                {"name", d.Name()},
                {"prefabName", d.Asset("MOB_")},
                {"isBoss", i % 20 == 0},
                {"team", 1},
                {"maxHP", d.Range(100, 90000)},
                {"maxSP", 100},
                {"maxShield", d.Range(0, 1) * 500},
                {"shieldTypeParam", d.Ints(2, 1, 5)},
                {"moveSpeed", d.Range(50, 120)},
                {"atk", d.Range(10, 900)},
                {"atkAlpha", d.Range(0, 300)},
                {"def", d.Range(10, 500)},
                {"skillID_Q", 10000 + d.Range(0, 2999)},
                {"skillID_W", 10000 + d.Range(0, 2999)},
                {"passiveSet", d.Ints(2, 6000000, 6000799)},
                {"loots", {{{"id", 10000000 + d.Range(0, 2999)}}, {{"id", 1000000 + d.Range(0, 1999)}}}},
                {"aiID", d.Range(1, 200)}};
        }));
    // Ids start at 1 and end at 200, the range of aiID in NPC.json.
    t.emplace_back("AI.json", Rows(200, [&](int i) {
                       Json content = Json::array();
                       // Three entries with hp 100, 70 and 40, of which only the first has aim
                       // set.
                       for (int c = 0; c < 3; ++c)
                           content.push_back(
                               {{"buff", Json::array()},
                                {"hp", 100 - c * 30},
                                {"sp", 0},
                                {"move", d.Range(1, 6)},
                                {"skills", {{{"id", d.Range(0, 4)}, {"target", d.Range(1, 7)}, {"team", 1}}}},
                                {"aim", c == 0},
                                {"apmMin", 20},
                                {"apmMax", 60}});
                       return Json{{"id", i + 1}, {"content", content}};
                   }));
    // Ids start at 0, so the -1 that a skill component may carry matches no row.
    t.emplace_back("DamageVolume.json", Rows(300, [&](int i) {
                       return Json{{"id", i},
                                   {"skillId", 10000 + i},
                                   {"prefabName", d.Asset("Vol_")},
                                   {"isAttachPlayer", true},
                                   {"isDetectActorState", true},
                                   {"targetTeam", d.Range(0, 3)}};
                   }));
    t.emplace_back(
        "ExpCurve.json", Rows(20, [&](int i) {
            Json content = Json::array();
            // The total grows with the square of the level: curve 0 reaches 100000 at level 100
            // and curve 19 reaches 290000. With 100 entries per curve the table is far larger than
            // its 20 rows suggest.
            for (int level = 1; level <= 100; ++level)
                content.push_back({{"level", level}, {"totalExperience", level * level * (10 + i)}});
            return Json{{"curve", i}, {"content", content}};
        }));
    // Keys are numbered, so each is unique within its table; ConfigInt.json follows the same
    // pattern with integers as content.
    t.emplace_back("ConfigString.json", Rows(100, [&](int i) {
                       return Json{{"key", "setting_text_" + std::to_string(i)},
                                   {"content", d.Asset("http://127.0.0.1/page/")}};
                   }));
    t.emplace_back(
        "ConfigInt.json", Rows(200, [&](int i) {
            return Json{{"key", "setting_int_" + std::to_string(i)}, {"content", d.Range(0, 1000000)}};
        }));
    // Both tables have the same shape but different contents, because the generator moves on
    // between them.
    for (const char* banner : {"Banner.json", "LoadingBanner.json"})
        t.emplace_back(banner, Rows(20, [&](int i) {
                           return Json{{"id", i},
                                       {"bannerURL", d.Asset("http://127.0.0.1/banner/")},
                                       {"URL", ""},
                                       {"time", Window(d)}};
                       }));
    // Computed from the index alone, without draws, so changing this row count leaves the later
    // tables as they are. Level 100 has 129 action points, 5950 hp and 595 atk.
    t.emplace_back(
        "PlayerLevel.json", Rows(100, [&](int i) {
            return Json{
                {"level", i + 1}, {"actionPointLimit", 30 + i}, {"hp", 1000 + 50 * i}, {"atk", 100 + 5 * i}};
        }));
    // Even rows are weekly and odd ones daily. param2 is one of the 30 area ids from 8000000 up,
    // and the gift is a nested object that names an item.
    t.emplace_back("Task.json", Rows(500, [&](int i) {
                       return Json{
                           {"id", i + 1},
                           {"type", i % 2 ? "daily" : "weekly"},
                           {"time", Window(d)},
                           {"condition", "battle"},
                           {"param1", "win"},
                           {"param2", 8000000 + d.Range(0, 29)},
                           {"param3", d.Range(1, 20)},
                           {"param4", 0},
                           {"amount", d.Range(1, 10)},
                           {"gift", {{"type", "item"}, {"id", 10000000 + d.Range(0, 2999)}, {"amount", 3}}},
                           {"experience", d.Range(0, 500)},
                           {"preTask", -1}};
                   }));
    // The ids are those of the first 1000 weapons. Item ids and amounts are two arrays of three,
    // so each id has an amount at the same position.
    t.emplace_back("Prescription.json", Rows(1000, [&](int i) {
                       return Json{{"id", 1000000 + i},
                                   {"formulaItemID", d.Ints(3, 10000000, 10002999)},
                                   {"formulaItemAmount", d.Ints(3, 1, 20)},
                                   {"quality", d.Range(0, 5)}};
                   }));
    // Rows start at level 0, and each addition grows linearly: level 50 has enhanceAddition 2.5
    // and skillAddition2 11. The values are fractions, so floating-point parsing gets its share.
    t.emplace_back("BasicAddition.json", Rows(100, [&](int i) {
                       return Json{{"level", i},
                                   {"enhanceAddition", i * 0.05},
                                   {"qualityAddition", i * 0.1},
                                   {"skillAddition0", 1 + i * 0.1},
                                   {"skillAddition1", 1 + i * 0.05},
                                   {"skillAddition2", 1 + i * 0.2},
                                   {"cardAddition", i * 0.02}};
                   }));
    t.emplace_back(
        "QualityValue.json", Rows(10, [&](int i) {
            Json need = Json::array();
            // Ten steps per rarity, the same for each: value 10 to 100 and goldCost 100 to 1000.
            for (int q = 0; q < 10; ++q)
                need.push_back({{"quality", q}, {"value", 10 * (q + 1)}, {"goldCost", 100 * (q + 1)}});
            return Json{{"rare", i + 1}, {"need", need}};
        }));
    // Row 0 is for weapons and row 1 for armor, with equal numbers. Step 29 has value 600 and
    // goldCost 3000.
    t.emplace_back(
        "EnhanceValue.json", Rows(2, [&](int i) {
            Json need = Json::array();
            for (int e = 0; e < 30; ++e)
                need.push_back({{"enhancement", e}, {"value", 20 * (e + 1)}, {"goldCost", 100 * (e + 1)}});
            return Json{{"type", i ? "armor" : "weapon"}, {"need", need}};
        }));
    // 300 rows are ten types of 30 levels, told apart by quotient and remainder: row 59 is type 2,
    // level 30, and costs 3000 gold. The row count has to stay a multiple of 30 for each type to
    // be complete.
    t.emplace_back("UpgradeCostType.json", Rows(300, [&](int i) {
                       return Json{{"type", i / 30 + 1},
                                   {"level", i % 30 + 1},
                                   {"consumeGold", 100 * (i % 30 + 1)},
                                   {"consumeItemID", 10000000 + d.Range(0, 2999)},
                                   {"consumeItemAmount", d.Range(1, 5)}};
                   }));
    t.emplace_back("SocialAnimation.json", Rows(30, [&](int i) {
                       return Json{{"key", i + 1}, {"fileName", d.Asset("Social_")}};
                   }));
    // position is an array of three numbers whose middle one is 0, and the prefab type alternates
    // between 0 and 1.
    t.emplace_back("LobbyNPC.json", Rows(50, [&](int i) {
                       return Json{{"id", i + 1},
                                   {"name", d.Name()},
                                   {"time", Window(d)},
                                   {"levelLimit", 0},
                                   {"clearArea", Json::array()},
                                   {"notClearArea", Json::array()},
                                   {"prefabType", i % 2},
                                   {"prefabName", d.Asset("NPC_")},
                                   {"position", {d.Unit() * 10, 0, d.Unit() * 10}},
                                   {"rotation", d.Range(0, 359)},
                                   {"animation", "Idle_01"},
                                   {"story", d.Asset("npc_")},
                                   {"function", {1, 2}},
                                   {"SPTag", {"rank_0"}},
                                   {"SPFunction", {1}}};
                   }));
    // Unlike the other tables this is one object that maps key to text, not an array of rows, and
    // it is read by the caption loader.
    Json captions = Json::object();
    // The keys are Caption_0 to Caption_19999. The doubled backslash puts a backslash and an n
    // into the text instead of a line break, and dump() escapes that backslash once more. {0} is
    // stored literally.
    for (int i = 0; i < 20000; ++i)
        captions["Caption_" + std::to_string(i)] = d.Name() + "\\n" + d.Name() + " {0}";
    t.emplace_back("LanguageTC.json", captions.dump());
    // One quest file per row of AreaInfo.json, named by the area's id, so both must keep the count
    // of 30.
    for (int area = 0; area < 30; ++area)
        t.emplace_back("QuestData/" + std::to_string(8000000 + area) + ".json", Rows(20, [&](int i) {
                           // The script name is the area's number, stage_0 to stage_29, which the
                           // 60 script files below cover. Each quest but the first has prevStage
                           // set.
                           return Json{{"id", i + 1},
                                       {"name", d.Name()},
                                       {"cost", d.Range(3, 12)},
                                       {"level", i + 1},
                                       {"experience", d.Range(50, 900)},
                                       {"gold", d.Range(100, 2000)},
                                       {"bgm", "BGM_Battle"},
                                       {"map", d.Asset("Map_")},
                                       {"mapTextureName", ""},
                                       {"script", "stage_" + std::to_string(area)},
                                       {"story", ""},
                                       {"prevStage", i > 0},
                                       {"singerAlly", 0},
                                       {"battleAlly", Json::array()},
                                       {"starCondition", {6, 1, 4}},
                                       {"conditionParam1", Json::array()},
                                       {"conditionParam2", {3}},
                                       {"conditionParam3", {0}},
                                       {"conditionRewards", {{{"id", 10000000}, {"amount", 1}}}}};
                       }));
    // Scripts are many small files of 40 events, so together with the quest files they make up 90
    // of the 118 tables. They weigh on the cost per archive entry more than on the cost per byte.
    for (int script = 0; script < 60; ++script)
        t.emplace_back("QuestData/Script/stage_" + std::to_string(script) + ".json", Rows(40, [&](int i) {
                           // eventParam1 is drawn from the 1500 ids of NPC.json, and nextEventID
                           // is the id of the following event.
                           return Json{{"eventID", i + 1},
                                       {"timeType", d.Range(0, 1)},
                                       {"timeValue", d.Unit() * 30},
                                       {"eventType", d.Range(1, 8)},
                                       {"eventParam1", 9000000 + d.Range(0, 1499)},
                                       {"eventParam2", d.Range(1, 3)},
                                       {"eventLoopNum", d.Range(0, 3)},
                                       {"nextEventID", i + 2},
                                       {"comment", d.Name()},
                                       {"isEnable", true},
                                       {"isAvailability", d.Range(0, 1) == 1}};
                       }));
    return t;
}

// The generated set, its archive and an engine whose cache folder holds the archive as "local.zip".
struct Fixture {
    Tables tables;
    std::vector<uint8_t> archive;
    // Size of the generated JSON before encryption and packing, the common measure behind the byte
    // rates in Report.
    size_t plainBytes = 0;
    // Declared before the engine and so destroyed after it, which keeps the folder in place for as
    // long as the engine that was given it.
    platform::testing::TempFolder folder{"masterdata-bench"};
    std::unique_ptr<platform::Engine> engine;

    // The order matters: the tables are needed for the archive, the engine is created with its
    // data folder before LocalDatabase::Dir() is asked for a path, and the folder is created
    // before the archive is written into it.
    Fixture() : tables(GenerateMasterData()) {
        for (const auto& table : tables)
            plainBytes += table.second.size();
        // The archive is encrypted with default BuildSettings. The bare benchmarks take key and IV
        // from default settings too, so the two must stay the same or BareDecipher yields no JSON.
        archive = MasterDataBuilder::BuildArchive(tables, BuildSettings()).value();
        platform::EngineOptions options;
        options.dataFolder = folder.Path() / "data";
        // Keeps log lines out of the benchmark's own output.
        options.logToStderr = false;
        engine = std::make_unique<platform::Engine>(options);
        platform::files::CreateFolders(LocalDatabase::Dir());
        platform::files::WriteBytes(ArchivePath(), archive);
    }
    // The parts are joined without adding a separator, so Dir() has to end in one.
    std::string ArchivePath() const { return LocalDatabase::Dir() + LocalDatabase::LocalDataFileName(); }
    // The name must be in the set, because the search result is dereferenced without a test for
    // the end. The search is linear, so callers use it outside their timed loops. The reference
    // lives as long as the fixture.
    const std::string& Plain(const std::string& name) const {
        return std::find_if(tables.begin(), tables.end(), [&](const auto& t) { return t.first == name; })
            ->second;
    }
};

Fixture& Shared() {
    // Built on the first call and then shared, so the set is generated and packed once per run.
    // Callers fetch it before their loop; inside it, the first iteration would be charged for that
    // work.
    static Fixture fixture;
    // Done on every call, not just the first, so that this engine is the current one for the
    // benchmark about to run.
    fixture.engine->MakeCurrent();
    return fixture;
}

void Report(benchmark::State& state, const Fixture& f) {
    state.counters["tables"] = static_cast<double>(f.tables.size());
    state.counters["archiveKB"] = static_cast<double>(f.archive.size()) / 1024.0;
    state.counters["plainKB"] = static_cast<double>(f.plainBytes) / 1024.0;
    // Counting plain JSON bytes, whatever stage is timed, makes the rates of the unpack, decipher
    // and parse benchmarks comparable with each other and with the full loads.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(f.plainBytes));
}

// --- The client's road -------------------------------------------------------------------------------

// Unpack local.zip into the cache folder, then every table deciphered and parsed as the client parses
// it: the tables with the client's JSON reader, the captions by the caption loader.
void ClientLoadEveryTable(benchmark::State& state) {
    Fixture& f = Shared();
    LanguageLoader& captions = LanguageLoader::GetInstance();
    for (auto _ : state) {
        // Unpacking is inside the loop, so each iteration writes the whole set to disk again and
        // the figure includes the file system.
        if (!LocalDatabase::ExtractZipFile(f.ArchivePath(), "", LocalDatabase::Dir()))
            state.SkipWithError("unpack");
        for (const auto& table : f.tables) {
            // The caption loader reads and parses its own table, so continue keeps that table from
            // being loaded a second time through GetTable.
            if (table.first == LanguageLoader::kFileName) {
                captions.InitLanguageFile();
                continue;
            }
            // The result is a missing value or a text, and both a missing and an empty one count
            // as failure.
            std::optional<std::string> text = LocalDatabase::GetTable(table.first);
            if (!text || text->empty()) state.SkipWithError("table");
            auto parsed = platform::ParseJson(*text);
            benchmark::DoNotOptimize(parsed);
        }
    }
    if (!captions.IsLoaded()) state.SkipWithError("captions");
    Report(state, f);
}
BENCHMARK(ClientLoadEveryTable)->Unit(benchmark::kMillisecond);

void ClientUnpackOnly(benchmark::State& state) {
    Fixture& f = Shared();
    // Times just the first step of ClientLoadEveryTable; subtracting it leaves the cost of
    // deciphering and parsing.
    for (auto _ : state)
        if (!LocalDatabase::ExtractZipFile(f.ArchivePath(), "", LocalDatabase::Dir()))
            state.SkipWithError("unpack");
    Report(state, f);
}
BENCHMARK(ClientUnpackOnly)->Unit(benchmark::kMillisecond);

void ClientGetTableOnly(benchmark::State& state) {
    Fixture& f = Shared();
    // GetTable reads the unpacked files, so they are put in place once before timing. Doing it
    // here lets this benchmark run alone through a filter.
    LocalDatabase::ExtractZipFile(f.ArchivePath(), "", LocalDatabase::Dir());
    for (auto _ : state)
        for (const auto& table : f.tables)
            benchmark::DoNotOptimize(LocalDatabase::GetTable(table.first));
    Report(state, f);
}
BENCHMARK(ClientGetTableOnly)->Unit(benchmark::kMillisecond);

// The caption table alone: read, deciphered and held as the loader holds it.
void ClientCaptionTable(benchmark::State& state) {
    Fixture& f = Shared();
    // The caption file has to be unpacked before the loader can read it, and that is kept out of
    // the timing.
    LocalDatabase::ExtractZipFile(f.ArchivePath(), "", LocalDatabase::Dir());
    LanguageLoader& loader = LanguageLoader::GetInstance();
    for (auto _ : state)
        loader.InitLanguageFile();
    // Caption_7 is among the generated keys and its text begins with a syllable, so a leading
    // quote means that the real caption was not found.
    if (loader.GetCaption("Caption_7").front() == '"') state.SkipWithError("captions");
    // Only the caption table is loaded here, so its own size is used and not the total that Report
    // would count.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(f.Plain("LanguageTC.json").size()));
}
BENCHMARK(ClientCaptionTable)->Unit(benchmark::kMillisecond);

// --- The bare libraries on the same bytes -------------------------------------------------------------

std::vector<std::pair<std::string, std::string>> BareUnzip(const std::vector<uint8_t>& archive) {
    std::vector<std::pair<std::string, std::string>> out;
    zip_error_t error;
    // The error object has to be initialised before libzip may write to it, and is paired with
    // zip_error_fini at the end.
    zip_error_init(&error);
    // The 0 leaves the buffer with the caller. The source reads from it directly, so archive must
    // outlive za.
    zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
    zip_t* za = zip_open_from_source(source, ZIP_RDONLY, &error);
    const zip_int64_t count = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st);
        // The directory's size is used to allocate once and to read the entry with a single call.
        std::string bytes(st.size, '\0');
        zip_file_t* file = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
        zip_fread(file, bytes.data(), st.size);
        zip_fclose(file);
        // st.name points into memory owned by the archive, so it is copied into a string here,
        // before zip_close. The contents are moved instead of copied.
        out.emplace_back(st.name, std::move(bytes));
    }
    zip_close(za);
    zip_error_fini(&error);
    return out;
}

std::string BareDecipher(const std::string& base64, const std::string& key, const std::string& iv) {
    // Every four characters decode to three bytes, so this is the most that can come out, padding
    // included.
    std::string cipher(base64.size() / 4 * 3, '\0');
    // The return value counts padding as decoded zero bytes, and is -1 for malformed text; the
    // input is expected to be well-formed Base64.
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(cipher.data()),
                            reinterpret_cast<const unsigned char*>(base64.data()),
                            static_cast<int>(base64.size()));
    // One byte is taken off for each '=' at the end. A 16-byte cipher text is 24 characters ending
    // in "==": 18 bytes are decoded and 2 removed. The size test keeps the look at the last two
    // characters inside the string.
    size_t padding = base64.size() >= 2 ? (base64.end()[-1] == '=') + (base64.end()[-2] == '=') : 0;
    cipher.resize(static_cast<size_t>(n) - padding);
    // One block more than the input, the room EVP_DecryptUpdate may need.
    std::string plain(cipher.size() + 16, '\0');
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // The key must have 32 bytes and the IV 16, since only pointers are passed and no lengths.
    EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                       reinterpret_cast<const unsigned char*>(iv.data()));
    int len = 0, tail = 0;
    // With padding on, the last block is held back: 32 bytes of cipher text give len = 16 here,
    // and the rest comes from the final call.
    EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(plain.data()), &len,
                      reinterpret_cast<const unsigned char*>(cipher.data()), static_cast<int>(cipher.size()));
    // Strips the padding and appends what remains of the last block, 0 to 15 bytes, behind the
    // first len.
    EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(plain.data()) + len, &tail);
    EVP_CIPHER_CTX_free(ctx);
    // Cuts the string to what was written; the zero bytes left behind it would make the JSON
    // parser reject the text.
    plain.resize(static_cast<size_t>(len + tail));
    return plain;
}

void BareLoadEveryTable(benchmark::State& state) {
    Fixture& f = Shared();
    // Default settings, as in the fixture, so key and IV are the ones the archive was made with.
    const BuildSettings settings;
    for (auto _ : state) {
        // The archive is read from memory and nothing is written to disk, unlike the client's
        // road. The unpacked entries are a temporary that the range-for keeps alive until its loop
        // ends.
        for (const auto& [name, stored] : BareUnzip(f.archive)) {
            std::string plain = BareDecipher(stored, settings.localDataKey, settings.localDataIV);
            // parse throws on invalid text, so a wrong key or a damaged entry stops the run
            // instead of producing a figure.
            auto parsed = nlohmann::json::parse(plain);
            benchmark::DoNotOptimize(parsed);
        }
    }
    Report(state, f);
}
BENCHMARK(BareLoadEveryTable)->Unit(benchmark::kMillisecond);

void BareUnzipOnly(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state)
        benchmark::DoNotOptimize(BareUnzip(f.archive));
    Report(state, f);
}
BENCHMARK(BareUnzipOnly)->Unit(benchmark::kMillisecond);

void BareDecipherOnly(benchmark::State& state) {
    Fixture& f = Shared();
    const BuildSettings settings;
    // Unzipped once before the loop, so only Base64 and AES are timed, one entry after the other.
    const auto entries = BareUnzip(f.archive);
    for (auto _ : state)
        for (const auto& entry : entries)
            benchmark::DoNotOptimize(BareDecipher(entry.second, settings.localDataKey, settings.localDataIV));
    Report(state, f);
}
BENCHMARK(BareDecipherOnly)->Unit(benchmark::kMillisecond);

// The client's JSON value type keeps member order; the plain one sorts members.
template <typename JsonType>
void BareParseOnly(benchmark::State& state) {
    // Parses the generated text directly, with no archive or cipher involved, which isolates the
    // parser's share of BareLoadEveryTable.
    Fixture& f = Shared();
    for (auto _ : state)
        for (const auto& table : f.tables)
            benchmark::DoNotOptimize(JsonType::parse(table.second));
    Report(state, f);
}
// Registered once per JSON type, so both parse identical text and the difference is the cost of
// how each stores its members.
BENCHMARK_TEMPLATE(BareParseOnly, nlohmann::ordered_json)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BareParseOnly, nlohmann::json)->Unit(benchmark::kMillisecond);

template <typename JsonType>
void BareCaptionParse(benchmark::State& state) {
    Fixture& f = Shared();
    // Looked up before the loop; the reference stays valid because the fixture is static.
    const std::string& text = f.Plain("LanguageTC.json");
    for (auto _ : state)
        benchmark::DoNotOptimize(JsonType::parse(text));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
// ordered_json keeps members in a vector and searches it on insertion, so 20000 captions in one
// object cost far more per member than the short rows of the other tables. The instance below uses
// a sorted map on the same text.
BENCHMARK_TEMPLATE(BareCaptionParse, nlohmann::ordered_json)->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BareCaptionParse, nlohmann::json)->Unit(benchmark::kMillisecond);

}  // namespace
