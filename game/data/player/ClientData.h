#pragma once
// The in-memory cache of the signed-in player, one per engine. Never saved whole and never cleared:
// replies replace the parts they carry, moved in as they were parsed.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/data/player/ClientDataRecords.h"
#include "game/data/player/DataType.h"
#include "game/data/player/SystemSetting.h"
#include "game/data/player/TaskProgress.h"
#include "game/data/storage/LocalDataCacheObject.h"
#include "game/data/tables/StageInfoData.h"
#include "game/server/api/BattleRecords.h"
#include "game/server/api/LobbyRecords.h"
#include "game/server/api/PlayerRecords.h"
#include "game/server/api/QuestRecords.h"
#include "game/server/api/StartupRecords.h"
#include "platform/core/DateTime.h"
#include "platform/core/Result.h"

class ClientData : public ClientDataRecords {
public:
    // Made empty on first use.
    static ClientData& instance();

    ClientData() = default;
    ClientData(const ClientData&) = delete;
    ClientData& operator=(const ClientData&) = delete;

    using DataType = ClientDataType;
    // Loads every master-data table in the fixed order; stops at the first table that fails.
    static platform::Status SetupMasterData();
    // The master-data table files in load order, and one table's rows replaced from its plain JSON text
    // (a failure for a file that is no table).
    static std::vector<std::string_view> MasterTableFiles();
    static platform::Status SetMasterTable(std::string_view file, std::string_view json);

    // The settings, loaded from the file "SystemSetting" (or made with the defaults) on first use and
    // saved at once, so that after the first use the file holds every key.
    ::SystemSetting& SystemSetting();
    // Replaces the file with the settings' JSON text.
    void SaveSystemSetting();

    // The server's wall-clock time now: the base from the last "GetServerTime" reply advanced by the
    // real-time counter. Without a base it starts from the device's clock; it asks the server when it has
    // no base and on reads more than kServerTimeResyncSeconds after the base.
    platform::DateTime serverTime();
    // Asks the server for its time; a request already under way absorbs the call.
    void SyncServerTime();
    // Takes the reply record's text as the new base; a refused or unreadable reply keeps the current one.
    void GetServerTimeCallback(const std::string& json);
    static constexpr float kServerTimeResyncSeconds = 1800;

    // Queries of the collections that a player-data reply has filled; an absent collection holds nothing.
    // The account's level; 0 without the account record.
    int GetPlayerLevel() const;
    // Whether the stage's progress lists that star condition as achieved.
    bool IsStageStarCompleted(int areaID, int stageID, StageInfoData::StarConditionType conditionType) const;
    // Of the first stack with that id; 0 without one.
    int ItemAmount(int id) const;
    bool ItemEnough(int id, int64_t amount) const;
    // Whether the player can pay `consume` `multiplier` times; free without a cost. Kinds "gem", "gold"
    // and "item" exactly; any other kind cannot be paid.
    bool ConsumeEnough(const std::optional<ConsumeData>& consume, int multiplier) const;
    // How many times the player can pay `consume`: -1 without a cost or for an amount below 1.
    int ConsumeMaxUseTime(const std::optional<ConsumeData>& consume) const;
    // Whether any loadout names the piece (card, armour or weapon); never for "".
    bool IsEquipping(const std::string& uuid) const;

    // The player's own avatar map as compact JSON text, with "CB_Voice".
    std::string GetAvatarJson() const;

    // The device record "userDataCache".
    std::optional<LocalDataCacheObject> LocalDataCache;
    std::optional<APIData::ClientInfo> clientInfo;
    // The last replies of the battle and matchmaking functions.
    std::optional<APIData::EnterBattleResult> enterBattleResult;
    std::optional<APIData::ExitBattleResult> exitBattleResult;
    std::optional<APIData::GetLobbyNPCResponse> lobbyNPCRes;
    // Its `pvpTeamUID` names the signed-up team.
    std::optional<APIData::SignUpPvPResponse> signUpPVPRes;
    std::optional<APIData::GetSignUpResultPvPResponse> getSignUpResultPvPRes;
    std::optional<APIData::ExitPVPResult> exitPVPResult;

    // The signed-in account's id; empty before the first player-data reply.
    std::string UID;
    // The credential of the last log-in, with which the realtime and chat services take the UID.
    // Never logged or shown.
    std::string serviceToken;

    // The player-data collections, absent until a reply brings them.
    std::optional<UserData> userdata;
    std::optional<AvatarData> avatardata;
    std::optional<std::vector<APIData::UserDataResponse>> myFriend;
    // Friend requests waiting for the player's answer.
    std::optional<std::vector<APIData::UserDataResponse>> toBeConfirmedFriend;
    std::optional<std::vector<APIData::UserDataResponse>> otherUsers;
    std::optional<Currency> currency;
    std::optional<std::vector<Item>> item;
    std::optional<std::vector<Card>> card;
    std::optional<std::vector<Armor>> armor;
    std::optional<std::vector<Weapon>> weapon;
    std::optional<std::vector<Skill>> skill;
    // Index into `suitSet` of the worn loadout; replaced only together with it.
    int wearingSuitSet = 0;
    std::optional<std::vector<SuitSet>> suitSet;

    std::optional<std::vector<TaskProgress>> taskList;
    // Keyed by decimal text, never by number.
    std::optional<StageProgress> progress;
    std::optional<std::vector<LotteryData>> lotteryDataList;
    std::optional<std::vector<ShopData>> shopDataList;
    // What the quest screens open; set by the lobby when the room starts.
    std::optional<APIData::StageOpenInfo> stageOpenInfo;

    // Behind SystemSetting().
    std::optional<::SystemSetting> _SystemSetting;
    // The real-time counter (seconds since start) at which `_serverTime` was the server's time.
    float lastSyncTimeSinceStartup = -1;
    // The last known server time; the zero date-time while there is none.
    platform::DateTime _serverTime;
};
