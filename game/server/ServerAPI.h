#pragma once
// The one place that names the game server's functions. Each operation X has a public entry that makes
// sure the runner exists and starts the private task _X on it; the task builds the parameters, runs
// ServerUtil::RESTCall to its end and delivers the outcome:
//
//   ServerAPI::GetTransferID([](std::shared_ptr<ServerResponseObject> response) {
//       auto reply = ServerAPI::Judge<APIData::GetTransferResult>(*response);
//       if (reply.verdict == ServerAPI::Verdict::Success) ... reply.record->transferID ...
//   });
//
// The runner is a CoroutineHub on an object "coroutineHub" in the current scene: a scene change destroys
// it with every request in flight, whose callbacks then never run. The next operation makes a new one.
// Operations of other areas live in their own ServerAPI*.cpp files.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "game/data/player/ClientData.h"
#include "game/server/ServerResponseObject.h"
#include "game/server/ServerUtil.h"
#include "game/server/api/Response.h"
#include "platform/core/JsonRecord.h"
#include "platform/engine/Task.h"
#include "platform/multiplayer/Protocol.h"

class CoroutineHub;

class ServerAPI {
public:
    // The operation updated the player cache itself.
    using callback = std::function<void()>;
    // The reply record's text ("GetServerTime" only).
    using callback_json = std::function<void(const std::string& json)>;
    // The request's outcome, which the callback may keep.
    using callback_sro = std::function<void(std::shared_ptr<ServerResponseObject> response)>;

    ServerAPI() = delete;

    // The runner, or null before the first operation and once its scene is gone.
    static CoroutineHub* coroutineHub();
    // True while a "GetServerTime" burst is under way.
    static bool timeSynchronizing();
    // Makes the runner when there is none (or its object was destroyed).
    static void Initial();

    // How a delivered outcome is judged, in the one order every caller follows: failed or disconnected,
    // then an empty Result, then the record read from Result, where no record or a negative errorCode
    // is a refusal.
    enum class Verdict { FailedOrDisconnect, Empty, Refused, Success };
    template <typename Record>
    struct Judged {
        Verdict verdict = Verdict::FailedOrDisconnect;
        // Present on success, and on a refusal that came as a record.
        std::optional<Record> record;
        // The server's text on a refusal; empty otherwise, and for a refusal without a record.
        std::string message;
    };
    template <typename Record>
    static Judged<Record> Judge(const ServerResponseObject& response);

    // --- Start-up and account

    // Single flight: while a burst is under way further calls are dropped and their callbacks never run.
    // A failed attempt is sent again after a pause (1 s, doubling), at most five attempts per burst; the
    // callback gets the reply text once one arrives, whatever its errorCode.
    static void GetServerTime(callback_json cb);
    // "GetClientInfo", 0.5 s of game time after the call.
    static void DownloadClientInfo(callback_sro cb);
    // The device record, the platform code and the push registration id.
    static void Login(callback_sro cb);
    // Sent 0.5 s of game time after the call, for the device record's account.
    static void CreateAvatar(callback_sro cb, ClientData::AvatarData avatar, std::string name, int weaponID);
    static void GetTransferID(callback_sro cb);
    static void UseTransferID(std::string transferID, callback_sro cb);
    // Answers with the player's record (APIData::UserDataResponse).
    static void ChangeName(std::string newName, callback_sro cb);
    // The callback may be missing.
    static void IsKeyUsable(std::string key, callback_sro cb);

    // A GetServerTime burst: attempts, and the pause after the first failed one (doubling after each).
    static constexpr int kTimeAttemptsPerBurst = 5;
    static constexpr double kTimeRetryPauseSeconds = 1.0;

    // --- Player data

    // Brings the named collections (a missing list is sent as an empty one) into the player cache: each
    // part the reply carries replaces the cache's whole value, then the story notification runs and `cb`
    // (may be missing). A "reLogin" reply shows the server's text and leads to the title; "reEnterLobby"
    // reloads the room. With needRetryWhenFailed a failed, empty or refused request is sent again after
    // kUserDataRetryPauseSeconds of real time, at most kUserDataMaxResends times; then, as without it, the
    // failure goes to the room's message box. `cb` never runs on failure; `failed` (may be missing) runs
    // instead, after the box is shown, on every road that does not reach `cb`, so that a screen can close
    // what it opened for the refresh.
    static void GetUserData(std::optional<std::vector<std::string>> collectionList, bool needRetryWhenFailed,
                            callback cb = nullptr, callback failed = nullptr);
    // Plays the cached account record's pending "event" notification in the room's story window, when
    // the room is loaded and has none; when the window closes the server hears that it was seen.
    static void TriggerNotify();
    // "type", and "param1" when it is not empty.
    static void SetNotifyFinish(ClientData::Notify finishNotify, callback_sro cb);
    // The handler TriggerNotify gives SetNotifyFinish: refreshes the reply's updateList, or asks in the
    // room's message box whether to send again.
    static void SetNotifyFinishCallback(std::shared_ptr<ServerResponseObject> response);
    // Other players' records into the cache's otherUsers; nothing is sent without a list. Failures show
    // the transport's error word in the battle's message box when a battle is loaded, else the room's.
    static void GetPlayersUserData(std::optional<std::vector<std::string>> uidList, callback cb = nullptr);

    static constexpr int kUserDataMaxResends = 5;
    static constexpr double kUserDataRetryPauseSeconds = 1.0;

    // --- Equipment. Each callback is required; the screens refresh the reply's updateList themselves.

    // "isLock" true locks, false unlocks; the reply names the pieces whose state changed.
    static void LockStuffs(std::vector<std::string> uuidList, bool isLock, callback_sro cb);
    static void TearStuffsDown(std::vector<std::string> uuidList, callback_sro cb);
    static void UpgradeSkillByItem(int skillID, callback_sro cb);
    // Enhances the card `targetCard` by consuming the cards of `eatCardList` (uuids).
    static void EatCards(std::string targetCard, std::vector<std::string> eatCardList, callback_sro cb);
    // "UpgradeEquipment" of type "enhancement" and "quality". The material item ids go out for "quality"
    // only; any other type sends none, whatever list it is given.
    static void UpgradeEnhanceEquipment(std::string targetUuid, std::vector<int> materials, callback_sro cb);
    static void UpgradeQualityEquipment(std::string targetUuid, std::vector<int> materials, callback_sro cb);
    static void UpgradeEquipment(std::string upgradeType, std::string targetUuid, std::vector<int> materials,
                                 callback_sro cb);
    // `id` goes out as "itemID".
    static void UseItem(std::string type, int id, int count, callback_sro cb);
    // The recipe's materials.
    static void MakeStuffs(std::vector<ClientData::Stuff> stuffs, callback_sro cb);
    // Stores the worn loadout and its index.
    static void ChangeSuitSet(int wearingSuitSet, ClientData::SuitSet suitSet, callback_sro cb);

    // --- Battle and matchmaking

    static void EnterBattle(std::string roomID, std::vector<std::string> teammateUID, int areaID, int stageID,
                            callback_sro cb);
    // The star-condition kinds won, in the stage's order; the battle log from the room's master client.
    static void ExitBattle(std::string roomID, std::vector<int> starCondition, std::string battleLog,
                           callback_sro cb);
    static void ReviveInBattle(std::string roomID, callback_sro cb);
    // pvpType 1, 2 or 3 for "1v1Rank", "2v2Rank", "3v3Rank"; every player of the waiting room. The answer
    // is kept as ClientData's signUpPVPRes, then `cb` runs (may be missing); failures and refusals go to
    // the battle's message box and `cb` never runs.
    static void SignUpPvP(int pvpType, std::vector<std::string> teammateUID, callback cb = nullptr);
    // The callbacks of these three may be missing.
    static void CancelSignUpPvP(std::string pvpTeamUID, callback_sro cb = nullptr);
    // `counter` numbers the questions of one matchmaking from 1.
    static void GetSignUpResultPvP(std::string pvpTeamUID, int counter, callback_sro cb = nullptr);
    // result: 0 victory, -1 defeat or time-out, -2 the room change timed out.
    static void ExitPvP(std::string roomID, int result, callback_sro cb = nullptr);

    // --- Gifts, tasks, quest progress, lottery and shop. Each callback is required.

    static void GetGiftList(callback_sro cb);
    // Sent under "uuid": one gift's uuid, or every listed one.
    static void ReceiveGifts(std::vector<std::string> uuid, callback_sro cb);
    static void GetTaskList(callback_sro cb);
    // Sent under "id": the task ids whose rewards to collect.
    static void ReceiveTaskGift(std::vector<int> id, callback_sro cb);
    static void GetAreaListAndProgress(callback_sro cb);
    static void GetLotteryList(callback_sro cb);
    // A single draw is (false, 1), a tenfold one (true, 10).
    static void Lottery(int id, bool isCombo, int amount, callback_sro cb);
    static void GetShopList(callback_sro cb);
    static void BuyGoods(int goodsID, int quantity, callback_sro cb);

    // --- Friends and the lobby

    // "GetFriendList" of type "MyFriend", "ToBeConfirmed", or the type given. Callbacks required.
    static void GetMyFriendList(callback_sro cb);
    static void GetToBeConfirmedFriendList(callback_sro cb);
    static void GetFriendList(std::string type, callback_sro cb);
    static void DeleteFriend(std::string targetUID, callback_sro cb);
    static void SearchFriend(std::string targetPublicID, callback_sro cb);
    // The screens send "" as the note.
    static void AddFriend(std::string targetUID, std::string message, callback_sro cb);
    // The lobby characters the server switches on, kept as ClientData's lobbyNPCRes, then `cb` (may be
    // missing). A failure or refusal leaves the kept answer and shows "error_get_lobby_npc_list" in the
    // room's message box; `cb` never runs.
    static void GetLobbyNPCList(callback cb = nullptr);
    // Reports the player count of every social lobby room "Lobby" + n (n from 1 to the setting
    // "lobbyRoomMaxCount") from the multiplayer service's room list; rooms it lacks count 0. Nothing reads
    // the answer.
    static void SetRoomStatus(const std::vector<platform::net::RoomInfo>& rooms);
    // `roomCount` counts: the players of room "Lobby" + n at index n - 1. None for a count below 1 or
    // above kMaxLobbyRoomCount.
    static std::vector<int> RoomCounts(const std::vector<platform::net::RoomInfo>& rooms, int roomCount);
    // More social rooms than any realtime lobby lists: a setting above it is a mistake, not a size.
    static constexpr int kMaxLobbyRoomCount = 1000;
    static void GetRoomStatus(callback_sro cb);

private:
    static platform::Task _LockStuffs(std::vector<std::string> uuidList, bool isLock, callback_sro cb);
    static platform::Task _TearStuffsDown(std::vector<std::string> uuidList, callback_sro cb);
    static platform::Task _UpgradeSkillByItem(int skillID, callback_sro cb);
    static platform::Task _EatCards(std::string targetCard, std::vector<std::string> eatCardList,
                                    callback_sro cb);
    static platform::Task _UpgradeEquipment(std::string upgradeType, std::string targetUuid,
                                            std::vector<int> materials, callback_sro cb);
    static platform::Task _UseItem(std::string type, int id, int count, callback_sro cb);
    static platform::Task _MakeStuffs(std::vector<ClientData::Stuff> stuffs, callback_sro cb);
    static platform::Task _ChangeSuitSet(int wearingSuitSet, ClientData::SuitSet suitSet, callback_sro cb);
    static platform::Task _EnterBattle(std::string roomID, std::vector<std::string> teammateUID, int areaID,
                                       int stageID, callback_sro cb);
    static platform::Task _ExitBattle(std::string roomID, std::vector<int> starCondition,
                                      std::string battleLog, callback_sro cb);
    static platform::Task _ReviveInBattle(std::string roomID, callback_sro cb);
    static platform::Task _SignUpPvP(int pvpType, std::vector<std::string> teammateUID, callback cb);
    static platform::Task _CancelSignUpPvP(std::string pvpTeamUID, callback_sro cb);
    static platform::Task _GetSignUpResultPvP(std::string pvpTeamUID, int counter, callback_sro cb);
    static platform::Task _ExitPvP(std::string roomID, int result, callback_sro cb);
    static platform::Task _GetGiftList(callback_sro cb);
    static platform::Task _ReceiveGifts(std::vector<std::string> uuid, callback_sro cb);
    static platform::Task _GetTaskList(callback_sro cb);
    static platform::Task _ReceiveTaskGift(std::vector<int> id, callback_sro cb);
    static platform::Task _GetAreaListAndProgress(callback_sro cb);
    static platform::Task _GetLotteryList(callback_sro cb);
    static platform::Task _Lottery(int id, bool isCombo, int amount, callback_sro cb);
    static platform::Task _GetShopList(callback_sro cb);
    static platform::Task _BuyGoods(int goodsID, int quantity, callback_sro cb);
    static platform::Task _GetFriendList(std::string type, callback_sro cb);
    static platform::Task _DeleteFriend(std::string targetUID, callback_sro cb);
    static platform::Task _SearchFriend(std::string targetPublicID, callback_sro cb);
    static platform::Task _AddFriend(std::string targetUID, std::string message, callback_sro cb);
    static platform::Task _GetLobbyNPCList(callback cb);
    static platform::Task _SetRoomStatus(std::vector<int> roomStatus);
    static platform::Task _GetRoomStatus(callback_sro cb);

    struct SharedState;
    static SharedState& State();

    // The tasks behind the operations above, started on the runner by their public entries.
    static platform::Task _GetServerTime(callback_json cb);
    static platform::Task _DownloadClientInfo(callback_sro cb);
    static platform::Task _Login(callback_sro cb);
    static platform::Task _CreateAvatar(callback_sro cb, ClientData::AvatarData avatar, std::string name,
                                        int weaponID);
    static platform::Task _GetTransferID(callback_sro cb);
    static platform::Task _UseTransferID(std::string transferID, callback_sro cb);
    static platform::Task _ChangeName(std::string newName, callback_sro cb);
    static platform::Task _IsKeyUsable(std::string key, callback_sro cb);
    static platform::Task _GetUserData(std::optional<std::vector<std::string>> collectionList,
                                       bool needRetryWhenFailed, callback cb, callback failed);
    static platform::Task _SetNotifyFinish(ClientData::Notify finishNotify, callback_sro cb);
    static platform::Task _GetPlayersUserData(std::optional<std::vector<std::string>> uidList, callback cb);

    // Starts a task on the runner, making the runner first when needed.
    static void Start(platform::Task task);
    // A fresh, empty parameter map.
    static ServerUtil::ParamPtr NewParam();
    // A fresh map whose first key is "UID", the cached account id.
    static ServerUtil::ParamPtr NewParamWithUID();
    // Sends the call and gives its outcome once it has ended.
    static platform::TaskOf<std::shared_ptr<ServerResponseObject>> Request(std::string functionName,
                                                                           ServerUtil::ParamPtr param);
    // Sends the call, waits for it to end, and hands the outcome to the callback when there is one.
    static platform::Task Send(std::string functionName, ServerUtil::ParamPtr param, callback_sro cb);
    // Logs an operation called without the callback it requires.
    static void RequireCallback(const char* operation, bool present);
    // The single-flight mark of GetServerTime, shared so that a task torn down late can still clear it.
    static const std::shared_ptr<bool>& TimeSynchronizingMark();
    static void LogUnreadable(const std::string& why);
};

template <typename Record>
ServerAPI::Judged<Record> ServerAPI::Judge(const ServerResponseObject& response) {
    static_assert(std::is_base_of_v<APIData::Response, Record>,
                  "reply records derive from APIData::Response");
    Judged<Record> judged;
    if (response.IsFailed || response.IsDisconnect) return judged;
    if (response.Result.empty()) {
        judged.verdict = Verdict::Empty;
        return judged;
    }
    judged.verdict = Verdict::Refused;
    // Text that does not read as the record, and the text null, are no record.
    auto read = platform::FromJsonTextOrNull<Record>(response.Result);
    if (!read) {
        LogUnreadable(read.error());
        return judged;
    }
    if (!*read) return judged;
    judged.record = std::move(**read);
    if (judged.record->errorCode < 0) {
        judged.message = judged.record->result;
        return judged;
    }
    judged.verdict = Verdict::Success;
    return judged;
}
