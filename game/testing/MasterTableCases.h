/*
 * Lets one test loop exercise many differently shaped tables through the same calls. A test picks
 * a number, gives the text from `rows` to `set`, asks `has` for the same number, and compares the
 * log with `warning` for a number that was not loaded. Each entry turns that number into its
 * table's own kind of key: an id, another numeric member, a made-up string or a pair. The entries
 * hold no data of their own; they work on the table singletons, so what `set` loads outlives the
 * loop step and can be seen by later code in the same client or process.
 */
#pragma once
// One entry per master-data table, in the load order, for tests that go over every table: the file it
// is loaded from, its set operation, a text of one row keyed by a number, a lookup by that number, and
// the warning a lookup that finds nothing logs.
#include <string>
#include <string_view>
#include <vector>

#include "game/data/tables/AreaInfoData.h"
#include "game/data/tables/ArmorData.h"
#include "game/data/tables/BannerData.h"
#include "game/data/tables/BasicAdditionData.h"
#include "game/data/tables/BuffData.h"
#include "game/data/tables/CardData.h"
#include "game/data/tables/ConfigIntData.h"
#include "game/data/tables/ConfigStringData.h"
#include "game/data/tables/DamageVolumeData.h"
#include "game/data/tables/EnhanceValueData.h"
#include "game/data/tables/ExpCurveData.h"
#include "game/data/tables/ItemData.h"
#include "game/data/tables/LoadingBannerData.h"
#include "game/data/tables/NPCData.h"
#include "game/data/tables/PassiveData.h"
#include "game/data/tables/PlayerLevelData.h"
#include "game/data/tables/PrescriptionData.h"
#include "game/data/tables/QualityValueData.h"
#include "game/data/tables/SkillComponentData.h"
#include "game/data/tables/SkillData.h"
#include "game/data/tables/SocialAnimationData.h"
#include "game/data/tables/SongData.h"
#include "game/data/tables/TaskData.h"
#include "game/data/tables/UpgradeCostTypeData.h"
#include "game/data/tables/WeaponData.h"
#include "game/fighters/ai/AIData.h"
#include "game/lobby/LobbyNPCData.h"
#include "platform/core/Result.h"

// An aggregate filled by position: file, set, rows, has, warning. `rows` and `warning` have the
// same type, so swapping them in an entry would still compile. The members are plain function
// pointers, which take free functions and lambdas without captures; whatever an entry needs must
// come in as an argument or from a singleton.
struct MasterTableCase {
    // Points to a string literal, so it needs no owner. It may include a folder, as in
    // "QuestData/AreaInfo.json".
    const char* file;
    // Forwards the text to the table and passes its Status back unchanged, so the caller decides
    // whether a failed load ends the test. The view does not own the text: `set(rows(5))` works
    // because the temporary string lives until the call has ended.
    platform::Status (*set)(std::string_view json);
    // A JSON array with one row keyed by `key`.
    std::string (*rows)(int key);
    // Takes the same number that was given to `rows`. It makes a real lookup on the table, so a
    // miss can also produce the log line described by `warning`.
    bool (*has)(int key);
    // What a lookup of `key` logs when it finds nothing.
    std::string (*warning)(int key);
};

// Writes an array with one object whose first member is the numeric key. `member` and `rest` are
// pasted in without escaping, so `rest` must be empty or start with a comma and hold complete JSON
// members.
inline std::string MasterTableKeyRow(const char* member, int key, const char* rest = "") {
    // For "type", 4 and ,"level":3 this gives [{"type":4,"level":3}]; without `rest`, "curve" and
    // 4 give [{"curve":4}].
    return std::string("[{\"") + member + "\":" + std::to_string(key) + rest + "}]";
}
// Has exactly the signature of `rows`, so entries can name it directly. MasterTableKeyRow cannot
// be used that way, because default arguments are not part of a function pointer's type; tables
// with another key member wrap it in a lambda.
inline std::string MasterTableIdRow(int key) {
    return MasterTableKeyRow("id", key);
}
// For tables keyed by text: the number becomes the name "key" plus its digits, and the lookup and
// warning of such an entry must build the same name. `content` is raw JSON, so a string value has
// to bring its own quotes.
inline std::string MasterTableNamedRow(int key, const char* content) {
    // Key 3 with the quoted word text gives [{"key":"key3","content":"text"}]; with 7 it gives
    // [{"key":"key3","content":7}], a number.
    return "[{\"key\":\"key" + std::to_string(key) + "\",\"content\":" + content + "}]";
}

// The list is built on the first call and kept until the program ends, so callers may hold the
// reference. Building it only stores pointers; no table singleton is touched until an entry's
// function is called. As the function is inline, all sources that include this header share one
// list.
inline const std::vector<MasterTableCase>& MasterTableCases() {
    // Most lookups return a pointer, tested against null; four need another test. AI's Find always
    // yields a record, so its id is compared with the key, and a key equal to the id of a default
    // record would count as found. ConfigString and SocialAnimation treat empty text as a miss,
    // and ConfigInt treats -1 as one, so their rows must carry other values: "text", "Social_Wave"
    // and 7. Warnings are expected log text, so their spelling must follow what the tables log. A
    // new table goes in at its place in the load order.
    static const std::vector<MasterTableCase> cases = {
        {"Item.json", [](std::string_view j) { return ItemData::GetInstance().SetItemDataInfo(j); },
         MasterTableIdRow, [](int k) { return ItemData::GetInstance().GetItemInfo(k) != nullptr; },
         [](int k) { return "Missing Item Infomation: " + std::to_string(k); }},
        {"Weapon.json", [](std::string_view j) { return WeaponData::GetInstance().SetWeaponDataInfo(j); },
         MasterTableIdRow, [](int k) { return WeaponData::GetInstance().GetWeaponDataInfo(k) != nullptr; },
         [](int k) { return "Missing Weapon Infomation: " + std::to_string(k); }},
        {"Armor.json", [](std::string_view j) { return ArmorData::GetInstance().SetArmorDataInfo(j); },
         MasterTableIdRow, [](int k) { return ArmorData::GetInstance().GetArmorDataInfo(k) != nullptr; },
         [](int k) { return "Missing Armor Infomation: " + std::to_string(k); }},
        {"Card.json", [](std::string_view j) { return CardData::GetInstance().SetCardDataInfo(j); },
         MasterTableIdRow, [](int k) { return CardData::GetInstance().GetCardDataInfo(k) != nullptr; },
         [](int k) { return "Missing Card Infomation: " + std::to_string(k); }},
        {"SkillComponent.json",
         [](std::string_view j) { return SkillComponentData::GetInstance().SetSkillComponentDataInfo(j); },
         MasterTableIdRow,
         [](int k) { return SkillComponentData::GetInstance().GetSkillComponentInfo(k) != nullptr; },
         [](int k) { return "Missing Skill Infomation: " + std::to_string(k); }},
        {"Skill.json", [](std::string_view j) { return SkillData::GetInstance().SetSkillDataInfo(j); },
         MasterTableIdRow, [](int k) { return SkillData::GetInstance().GetSkillInfo(k) != nullptr; },
         [](int k) { return "Missing MainSkill Infomation: " + std::to_string(k); }},
        {"Buff.json", [](std::string_view j) { return BuffData::GetInstance().SetBuffInfo(j); },
         MasterTableIdRow, [](int k) { return BuffData::GetInstance().GetBuffInfo(k) != nullptr; },
         [](int k) { return "Missing Buff Infomation: " + std::to_string(k); }},
        {"Passive.json", [](std::string_view j) { return PassiveData::GetInstance().SetPassiveInfo(j); },
         MasterTableIdRow, [](int k) { return PassiveData::GetInstance().GetPassiveInfo(k) != nullptr; },
         [](int k) { return "Missing Buff Infomation: " + std::to_string(k); }},
        {"Song.json", [](std::string_view j) { return SongData::GetInstance().SetSongDataInfo(j); },
         MasterTableIdRow, [](int k) { return SongData::GetInstance().GetSongInfo(k) != nullptr; },
         [](int k) { return "Missing Song Infomation: " + std::to_string(k); }},
        {"QuestData/AreaInfo.json",
         [](std::string_view j) { return AreaInfoData::GetInstance().SetAreaInfoDataInfo(j); },
         MasterTableIdRow, [](int k) { return AreaInfoData::GetInstance().GetAreaInfoInfo(k) != nullptr; },
         [](int k) { return "Missin QuestInfo Infomation: " + std::to_string(k); }},
        {"NPC.json", [](std::string_view j) { return NPCData::GetInstance().SetNPCDataInfo(j); },
         MasterTableIdRow, [](int k) { return NPCData::GetInstance().GetNPCDataInfo(k) != nullptr; },
         [](int k) { return "Missing NPC Infomation: " + std::to_string(k); }},
        {"AI.json", [](std::string_view j) { return AIData::GetInstance().Setup(j); }, MasterTableIdRow,
         [](int k) { return AIData::GetInstance().Find(k).id == k; },
         [](int) { return std::string("cant find AIDataInfo, gen default"); }},
        {"DamageVolume.json",
         [](std::string_view j) { return DamageVolumeData::GetInstance().SetDamageVolumeDataInfo(j); },
         MasterTableIdRow,
         [](int k) { return DamageVolumeData::GetInstance().GetDamageVolumeInfo(k) != nullptr; },
         [](int k) { return "Missing Damage Volume Infomation: " + std::to_string(k); }},
        {"ExpCurve.json",
         [](std::string_view j) { return ExpCurveData::GetInstance().SetExpCurveDataInfo(j); },
         [](int k) { return MasterTableKeyRow("curve", k); },
         [](int k) { return ExpCurveData::GetInstance().GetExpCurveDataInfo(k) != nullptr; },
         [](int k) { return "Missing ExpCurve Infomation: " + std::to_string(k); }},
        {"ConfigString.json",
         [](std::string_view j) { return ConfigStringData::GetInstance().SetConfigStringDataInfo(j); },
         [](int k) { return MasterTableNamedRow(k, "\"text\""); },
         [](int k) { return !ConfigStringData::GetInstance().GetConfig("key" + std::to_string(k)).empty(); },
         [](int k) { return "Cannot find config: key" + std::to_string(k); }},
        {"ConfigInt.json",
         [](std::string_view j) { return ConfigIntData::GetInstance().SetConfigIntDataInfo(j); },
         [](int k) { return MasterTableNamedRow(k, "7"); },
         [](int k) { return ConfigIntData::GetInstance().GetConfig("key" + std::to_string(k)) != -1; },
         [](int k) { return "Cannot find config: key" + std::to_string(k); }},
        {"Banner.json", [](std::string_view j) { return BannerData::GetInstance().SetBannerDataInfo(j); },
         MasterTableIdRow, [](int k) { return BannerData::GetInstance().GetBannerDataInfo(k) != nullptr; },
         [](int k) { return "Missing Banner Infomation: " + std::to_string(k); }},
        {"LoadingBanner.json",
         [](std::string_view j) { return LoadingBannerData::GetInstance().SetLoadingBannerDataInfo(j); },
         MasterTableIdRow,
         [](int k) { return LoadingBannerData::GetInstance().GetLoadingBannerDataInfo(k) != nullptr; },
         [](int k) { return "Missing Loading Banner Infomation: " + std::to_string(k); }},
        {"PlayerLevel.json",
         [](std::string_view j) { return PlayerLevelData::GetInstance().SetPlayerLevelDataInfo(j); },
         [](int k) { return MasterTableKeyRow("level", k); },
         [](int k) { return PlayerLevelData::GetInstance().GetPlayerLevelDataInfo(k) != nullptr; },
         [](int k) { return "Missing PlayerLevel Infomation: " + std::to_string(k); }},
        {"Task.json", [](std::string_view j) { return TaskData::GetInstance().SetTaskDataInfo(j); },
         MasterTableIdRow, [](int k) { return TaskData::GetInstance().GetTaskDataInfo(k) != nullptr; },
         [](int k) { return "Missing Task Infomation: " + std::to_string(k); }},
        {"Prescription.json",
         [](std::string_view j) { return PrescriptionData::GetInstance().SetPrescriptionDataInfo(j); },
         MasterTableIdRow,
         [](int k) { return PrescriptionData::GetInstance().GetPrescriptionDataInfo(k) != nullptr; },
         [](int k) { return "Missing Prescription Infomation: " + std::to_string(k); }},
        {"BasicAddition.json",
         [](std::string_view j) { return BasicAdditionData::GetInstance().SetBasicAdditionDataInfo(j); },
         [](int k) { return MasterTableKeyRow("level", k); },
         [](int k) { return BasicAdditionData::GetInstance().GetBasicAdditionInfo(k) != nullptr; },
         [](int k) { return "Missin BasicAddition Infomation: " + std::to_string(k); }},
        {"QualityValue.json",
         [](std::string_view j) { return QualityValueData::GetInstance().SetQualityValueDataInfo(j); },
         [](int k) { return MasterTableKeyRow("rare", k); },
         [](int k) { return QualityValueData::GetInstance().GetQualityValueInfo(k) != nullptr; },
         [](int k) { return "Missin QualityValue Infomation: " + std::to_string(k); }},
        {"EnhanceValue.json",
         [](std::string_view j) { return EnhanceValueData::GetInstance().SetEnhanceValueDataInfo(j); },
         [](int k) { return "[{\"type\":\"kind" + std::to_string(k) + "\"}]"; },
         [](int k) {
             // This table is keyed by text, so row, lookup and warning all build "kind" plus the
             // number; key 2 is "kind2" in each. The next entry has a key of two parts and fixes
             // the second at 3 in all three places: key 5 loads type 5 with level 3, looks up (5,
             // 3) and expects a warning ending in "5,3". Changing the prefix or the level in one
             // place alone would make the lookup miss its own row.
             return EnhanceValueData::GetInstance().GetEnhanceValueInfo("kind" + std::to_string(k)) !=
                    nullptr;
         },
         [](int k) { return "Missin EnhanceValue Infomation: kind" + std::to_string(k); }},
        {"UpgradeCostType.json",
         [](std::string_view j) { return UpgradeCostTypeData::GetInstance().SetUpgradeCostTypeDataInfo(j); },
         [](int k) { return MasterTableKeyRow("type", k, ",\"level\":3"); },
         [](int k) { return UpgradeCostTypeData::GetInstance().GetUpgradeCostTypeInfo(k, 3) != nullptr; },
         [](int k) { return "Missin UpgradeCostType Infomation: " + std::to_string(k) + ",3"; }},
        {"SocialAnimation.json",
         [](std::string_view j) { return SocialAnimationData::GetInstance().SetSocialAnimationInfo(j); },
         [](int k) { return MasterTableKeyRow("key", k, ",\"fileName\":\"Social_Wave\""); },
         [](int k) { return !SocialAnimationData::GetInstance().GetConfig(k).empty(); },
         [](int k) { return "Cannot find socialAnimation: " + std::to_string(k); }},
        {"LobbyNPC.json",
         [](std::string_view j) { return LobbyNPCData::GetInstance().SetLobbyNPCDataInfo(j); },
         MasterTableIdRow,
         [](int k) { return LobbyNPCData::GetInstance().GetLobbyNPCDataInfo(k) != nullptr; },
         [](int k) { return "Lobby NPC Infomation: " + std::to_string(k); }},
    };
    // The const reference keeps a test from reordering or editing the shared entries, but calling
    // `set` through it still changes the tables themselves.
    return cases;
}
