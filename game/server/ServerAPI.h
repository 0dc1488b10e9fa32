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
    // failure goes to the room's message box. `cb` never runs on failure.
    static void GetUserData(std::optional<std::vector<std::string>> collectionList, bool needRetryWhenFailed,
                            callback cb = nullptr);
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

private:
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
                                       bool needRetryWhenFailed, callback cb);
    static platform::Task _SetNotifyFinish(ClientData::Notify finishNotify, callback_sro cb);
    static platform::Task _GetPlayersUserData(std::optional<std::vector<std::string>> uidList, callback cb);

    // Starts a task on the runner, making the runner first when needed.
    static void Start(platform::Task task);
    // A fresh, empty parameter map.
    static ServerUtil::ParamPtr NewParam();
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
