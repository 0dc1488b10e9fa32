// ClientData::SetupMasterData: every master-data table, in its fixed load order.
#include <optional>
#include <string>
#include <string_view>

#include "game/data/player/ClientData.h"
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
#include "game/data/tables/LocalDatabase.h"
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
#include "game/services/LanguageLoader.h"
#include "platform/core/Log.h"

namespace {

// One step of the load. The file name is also the key that SetMasterTable looks up and the label
// put in front of load errors.
struct TableLoad {
    const char* file;
    // A plain function pointer, so the lambdas in the list cannot capture anything. Each one asks
    // for its table's instance when it is called, which keeps the list constexpr and free of
    // pointers to tables.
    platform::Status (*set)(std::string_view json);
};

// No set operation reads another table: the order only decides which tables already hold new rows
// when a later one fails.
constexpr TableLoad kLoadOrder[] = {
    {"Item.json", [](std::string_view j) { return ItemData::GetInstance().SetItemDataInfo(j); }},
    {"Weapon.json", [](std::string_view j) { return WeaponData::GetInstance().SetWeaponDataInfo(j); }},
    {"Armor.json", [](std::string_view j) { return ArmorData::GetInstance().SetArmorDataInfo(j); }},
    {"Card.json", [](std::string_view j) { return CardData::GetInstance().SetCardDataInfo(j); }},
    {"SkillComponent.json",
     [](std::string_view j) { return SkillComponentData::GetInstance().SetSkillComponentDataInfo(j); }},
    {"Skill.json", [](std::string_view j) { return SkillData::GetInstance().SetSkillDataInfo(j); }},
    {"Buff.json", [](std::string_view j) { return BuffData::GetInstance().SetBuffInfo(j); }},
    {"Passive.json", [](std::string_view j) { return PassiveData::GetInstance().SetPassiveInfo(j); }},
    {"Song.json", [](std::string_view j) { return SongData::GetInstance().SetSongDataInfo(j); }},
    {"QuestData/AreaInfo.json",
     [](std::string_view j) { return AreaInfoData::GetInstance().SetAreaInfoDataInfo(j); }},
    {"NPC.json", [](std::string_view j) { return NPCData::GetInstance().SetNPCDataInfo(j); }},
    {"AI.json", [](std::string_view j) { return AIData::GetInstance().Setup(j); }},
    {"DamageVolume.json",
     [](std::string_view j) { return DamageVolumeData::GetInstance().SetDamageVolumeDataInfo(j); }},
    {"ExpCurve.json", [](std::string_view j) { return ExpCurveData::GetInstance().SetExpCurveDataInfo(j); }},
    {"ConfigString.json",
     [](std::string_view j) { return ConfigStringData::GetInstance().SetConfigStringDataInfo(j); }},
    {"ConfigInt.json",
     [](std::string_view j) { return ConfigIntData::GetInstance().SetConfigIntDataInfo(j); }},
    {"Banner.json", [](std::string_view j) { return BannerData::GetInstance().SetBannerDataInfo(j); }},
    {"LoadingBanner.json",
     [](std::string_view j) { return LoadingBannerData::GetInstance().SetLoadingBannerDataInfo(j); }},
    {"PlayerLevel.json",
     [](std::string_view j) { return PlayerLevelData::GetInstance().SetPlayerLevelDataInfo(j); }},
    {"Task.json", [](std::string_view j) { return TaskData::GetInstance().SetTaskDataInfo(j); }},
    {"Prescription.json",
     [](std::string_view j) { return PrescriptionData::GetInstance().SetPrescriptionDataInfo(j); }},
    {"BasicAddition.json",
     [](std::string_view j) { return BasicAdditionData::GetInstance().SetBasicAdditionDataInfo(j); }},
    {"QualityValue.json",
     [](std::string_view j) { return QualityValueData::GetInstance().SetQualityValueDataInfo(j); }},
    {"EnhanceValue.json",
     [](std::string_view j) { return EnhanceValueData::GetInstance().SetEnhanceValueDataInfo(j); }},
    {"UpgradeCostType.json",
     [](std::string_view j) { return UpgradeCostTypeData::GetInstance().SetUpgradeCostTypeDataInfo(j); }},
    {"SocialAnimation.json",
     [](std::string_view j) { return SocialAnimationData::GetInstance().SetSocialAnimationInfo(j); }},
    {"LobbyNPC.json", [](std::string_view j) { return LobbyNPCData::GetInstance().SetLobbyNPCDataInfo(j); }},
};

}  // namespace

// A failure undoes nothing. If Card.json fails, the items, weapons and armours before it already
// hold their new rows, while the cards and the tables after them keep what they had. Calling again
// starts over from Item.json.
platform::Status ClientData::SetupMasterData() {
    // Reads the caption table only when none exists yet.
    LanguageLoader::GetInstance();
    for (const TableLoad& table : kLoadOrder) {
        // An empty optional stands for text that could not be deciphered and ends the load. A
        // missing file does not: its table's set operation still runs, and the weapon table, for
        // one, is then left unset.
        std::optional<std::string> text = LocalDatabase::GetTable(table.file);
        platform::Status status = text ? table.set(*text) : platform::Status::Failure("cannot be deciphered");
        if (!status) {
            // Built once for the log and the caller, so both name the file, as in "Card.json:
            // cannot be deciphered".
            const std::string message = std::string(table.file) + ": " + status.error();
            platform::Log::Error("Master data load stopped at " + message);
            return platform::Status::Failure(message);
        }
    }
    return platform::Success();
}

// The views point at the string literals in the load list, so they stay valid for the whole run,
// even after the vector is gone.
std::vector<std::string_view> ClientData::MasterTableFiles() {
    std::vector<std::string_view> files;
    for (const TableLoad& table : kLoadOrder)
        files.push_back(table.file);
    return files;
}

// Goes straight to the table's set operation, without deciphering, without logging and without
// touching the other tables. The table's own status is returned as it is, so unlike an error from
// SetupMasterData it does not get the file name put in front.
platform::Status ClientData::SetMasterTable(std::string_view file, std::string_view json) {
    // The names are compared by content and must match the list exactly, folder included:
    // "QuestData/AreaInfo.json" is found, "AreaInfo.json" is not.
    for (const TableLoad& table : kLoadOrder)
        if (table.file == file) return table.set(json);
    // Reached when no entry matched, so no table has been changed.
    return platform::Status::Failure(std::string(file) + " is no master-data table");
}
