// The player-data operations: the refresh of the player cache with the story notification it may carry,
// the acknowledgement of that notification, and other players' records.
#include <string>
#include <utility>
#include <vector>

#include "game/data/player/ClientData.h"
#include "game/lobby/LobbyMode.h"
#include "game/server/ReplyLog.h"
#include "game/server/ServerAPI.h"
#include "game/server/api/PlayerRecords.h"
#include "game/services/Caption.h"
#include "game/services/CoroutineHub.h"
#include "game/services/MiscUtilities.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/services/ui/SceneMessageBoxes.h"
#include "platform/core/Log.h"
#include "platform/engine/SceneObject.h"

namespace {

// The account the request names while the cache has none yet.
std::string DeviceSeqID() {
    const auto& cache = ClientData::instance().LocalDataCache;
    return cache ? cache->seqID : "";
}

MsgBoxPanel* LobbyBox() {
    return SceneMessageBoxes::Of(SceneMessageBoxes::Scene::Room);
}

void GoTitle() {
    CoroutineHub::GetInstance()->RunTask(MiscUtilities::GoTitleScene());
}

// The no-retry failure of a refresh: Yes leads to the title, No only closes the box.
void AskBackToTitle(const std::string& text) {
    if (MsgBoxPanel* box = LobbyBox())
        box->Show(
            Caption::Get("Error"), text, [](platform::SceneObject&) { GoTitle(); },
            [](platform::SceneObject&) {});
}

// The no-retry refusal of a refresh: only over a box the caller has open (its waiting notice).
void ReplaceOpenBoxWithRefusal(const std::optional<APIData::UserDataResponse>& record) {
    MsgBoxPanel* box = LobbyBox();
    if (!box || !box->Object().ActiveInHierarchy()) return;
    std::string text = Caption::Get("responseResultEmpty2");
    if (record)
        text += "\n" + record->result + "\n" + Caption::Get("errorCode", {std::to_string(record->errorCode)});
    box->Show(Caption::Get("Warning"), text, nullptr, nullptr, [](platform::SceneObject&) { GoTitle(); });
}

// Every part the reply carries replaces the cache's whole value; the worn index only with the loadouts.
void Apply(APIData::UserDataResponse&& reply) {
    ClientData& data = ClientData::instance();
    if (!reply.UID.empty()) data.UID = reply.UID;
    if (reply.userdata) data.userdata = std::move(reply.userdata);
    if (reply.avatardata) data.avatardata = std::move(reply.avatardata);
    if (reply.currency) data.currency = std::move(reply.currency);
    if (reply.item) data.item = std::move(reply.item);
    if (reply.card) data.card = std::move(reply.card);
    if (reply.armor) data.armor = std::move(reply.armor);
    if (reply.weapon) data.weapon = std::move(reply.weapon);
    if (reply.skill) data.skill = std::move(reply.skill);
    if (reply.suitSet) {
        data.wearingSuitSet = reply.wearingSuitSet;
        data.suitSet = std::move(reply.suitSet);
    }
}

// The notification as the cache holds it now; the story window may have been open a long while.
void SendCachedNotifyFinish() {
    const ClientData& data = ClientData::instance();
    if (!data.userdata || !data.userdata->notify) {
        platform::Log::Warning("SetNotifyFinish not sent: the account record holds no notification");
        return;
    }
    ServerAPI::SetNotifyFinish(*data.userdata->notify, ServerAPI::SetNotifyFinishCallback);
}

// A failed acknowledgement: Yes sends it again.
void AskSendNotifyFinishAgain(const std::string& title, const std::string& text) {
    if (MsgBoxPanel* box = LobbyBox())
        box->Show(
            title, text, [](platform::SceneObject&) { SendCachedNotifyFinish(); },
            [](platform::SceneObject&) {});
}

}  // namespace

void ServerAPI::GetUserData(std::optional<std::vector<std::string>> collectionList, bool needRetryWhenFailed,
                            callback cb, callback failed) {
    Start(_GetUserData(std::move(collectionList), needRetryWhenFailed, std::move(cb), std::move(failed)));
}

platform::Task ServerAPI::_GetUserData(std::optional<std::vector<std::string>> collectionList,
                                       bool needRetryWhenFailed, callback cb, callback failed) {
    auto fail = [&failed] {
        if (failed) failed();
    };
    // The same list, made once, for every attempt.
    const std::vector<std::string> list =
        collectionList ? std::move(*collectionList) : std::vector<std::string>{};
    for (int resends = 0;; ++resends) {
        // A refused or failed request is never sent again in the same frame, nor faster than the pause.
        if (resends > 0) co_await platform::DelayRealSeconds{kUserDataRetryPauseSeconds};
        auto output = std::make_shared<ServerResponseObject>();
        auto param = NewParam();
        if (ClientData::instance().UID.empty()) (*param)["UID"] = DeviceSeqID();
        (*param)["collectionList"] = list;
        co_await ServerUtil::RESTCall("GetUserData", std::move(param), output);

        const bool retry = needRetryWhenFailed && resends < kUserDataMaxResends;
        // Out of resends: the failure is shown as it is without them.
        auto giveUp = [&] {
            if (needRetryWhenFailed)
                platform::Log::Warning("GetUserData gave up after " + std::to_string(resends) + " resends");
        };

        if (output->IsFailed || output->IsDisconnect) {
            if (retry) continue;
            giveUp();
            AskBackToTitle(Caption::Get("error_response_failed_or_disconnect"));
            fail();
            co_return;
        }
        if (output->Result.empty()) {
            if (retry) continue;
            giveUp();
            AskBackToTitle(Caption::Get("error_response_empty"));
            fail();
            co_return;
        }

        ReplyLog::Warning(output->Result);
        Judged<APIData::UserDataResponse> judged = Judge<APIData::UserDataResponse>(*output);
        if (judged.verdict != Verdict::Success) {
            if (retry) {
                if (judged.record)
                    platform::Log::Warning("error code: " + std::to_string(judged.record->errorCode));
                continue;
            }
            giveUp();
            ReplaceOpenBoxWithRefusal(judged.record);
            fail();
            co_return;
        }

        APIData::UserDataResponse& reply = *judged.record;
        if (reply.reLogin) {
            // The server ended the session: its text, then the title, which logs in again.
            if (MsgBoxPanel* box = LobbyBox())
                box->Show("系統", reply.result, nullptr, nullptr, [](platform::SceneObject&) { GoTitle(); });
            fail();
            co_return;
        }
        if (reply.reEnterLobby) {
            if (LobbyMode* lobby = LobbyMode::instance()) {
                lobby->ResetLobbyStatus();
                fail();
                co_return;
            }
        }
        Apply(std::move(reply));
        TriggerNotify();
        if (cb) cb();
        co_return;
    }
}

void ServerAPI::TriggerNotify() {
    const ClientData& data = ClientData::instance();
    if (!data.userdata || !data.userdata->notify) return;
    const ClientData::Notify& notify = *data.userdata->notify;
    if (notify.type != "event" || notify.param1.empty()) return;
    LobbyMode* lobby = LobbyMode::instance();
    if (!lobby || lobby->IsEventExist()) return;
    lobby->OpenEventMode(notify.param1, [] { SendCachedNotifyFinish(); });
}

void ServerAPI::SetNotifyFinish(ClientData::Notify finishNotify, callback_sro cb) {
    RequireCallback("SetNotifyFinish", static_cast<bool>(cb));
    Start(_SetNotifyFinish(std::move(finishNotify), std::move(cb)));
}

platform::Task ServerAPI::_SetNotifyFinish(ClientData::Notify finishNotify, callback_sro cb) {
    auto param = NewParam();
    (*param)["type"] = finishNotify.type;
    if (!finishNotify.param1.empty()) (*param)["param1"] = finishNotify.param1;
    co_await Send("SetNotifyFinish", std::move(param), std::move(cb));
}

void ServerAPI::SetNotifyFinishCallback(std::shared_ptr<ServerResponseObject> response) {
    if (!response) return;
    Judged<APIData::SetNotifyFinishResult> judged = Judge<APIData::SetNotifyFinishResult>(*response);
    switch (judged.verdict) {
        case Verdict::FailedOrDisconnect:
            AskSendNotifyFinishAgain(Caption::Get("Error"),
                                     Caption::Get("error_response_failed_or_disconnect"));
            return;
        case Verdict::Empty:
            AskSendNotifyFinishAgain(Caption::Get("Error"), Caption::Get("error_response_empty"));
            return;
        case Verdict::Success:
            if (judged.record->updateList && !judged.record->updateList->empty())
                GetUserData(*judged.record->updateList, true);
            return;
        case Verdict::Refused:
            ReplyLog::Warning(response->Result);
            // A reply that is no record has no server text: the refresh's own refusal caption stands in.
            AskSendNotifyFinishAgain(Caption::Get("Warning"), judged.record
                                                                  ? judged.record->result
                                                                  : Caption::Get("responseResultEmpty2"));
            return;
    }
}

void ServerAPI::GetPlayersUserData(std::optional<std::vector<std::string>> uidList, callback cb) {
    Start(_GetPlayersUserData(std::move(uidList), std::move(cb)));
}

platform::Task ServerAPI::_GetPlayersUserData(std::optional<std::vector<std::string>> uidList, callback cb) {
    if (!uidList) co_return;
    auto output = std::make_shared<ServerResponseObject>();
    auto param = NewParam();
    if (ClientData::instance().UID.empty()) (*param)["UID"] = DeviceSeqID();
    (*param)["playersUIDList"] = *uidList;
    co_await ServerUtil::RESTCall("GetPlayersUserData", std::move(param), output);

    if (output->IsFailed || output->IsDisconnect || output->Result.empty()) {
        // The transport's error word itself, over the battle when there is one.
        if (MsgBoxPanel* box = SceneMessageBoxes::Current())
            box->Show(Caption::Get("Error"), output->Result, nullptr, nullptr, nullptr);
        co_return;
    }
    // The errorCode is not looked at; a text that is no record changes nothing.
    Judged<APIData::GetPlayersUserDataResponse> judged = Judge<APIData::GetPlayersUserDataResponse>(*output);
    if (!judged.record) co_return;
    ClientData::instance().otherUsers = std::move(judged.record->playersUserDataList);
    if (cb) cb();
}
