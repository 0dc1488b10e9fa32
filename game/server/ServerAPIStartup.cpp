// The start-up and account operations: clock, client information, log-in, character creation, account
// transfer, name change and feature switches.
#include <utility>

#include "game/data/player/ClientData.h"
#include "game/server/ServerAPI.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"

namespace {

// Holds GetServerTime's single-flight mark for one burst and lets go however the task ends, also when
// the runner dies with its scene and the task is dropped mid-request.
class MarkHold {
public:
    explicit MarkHold(std::shared_ptr<bool> mark) : mark_(std::move(mark)) { *mark_ = true; }
    ~MarkHold() { Release(); }
    MarkHold(const MarkHold&) = delete;
    MarkHold& operator=(const MarkHold&) = delete;
    void Release() {
        if (mark_) *mark_ = false;
        mark_.reset();
    }

private:
    std::shared_ptr<bool> mark_;
};

// The device record's account id; "" when this device has none yet.
std::string DeviceSeqID() {
    const auto& cache = ClientData::instance().LocalDataCache;
    return cache ? cache->seqID : "";
}

int PlatformCode() {
    return platform::Engine::Require().Device().platformCode;
}

}  // namespace

void ServerAPI::GetServerTime(callback_json cb) {
    RequireCallback("GetServerTime", static_cast<bool>(cb));
    Start(_GetServerTime(std::move(cb)));
}

platform::Task ServerAPI::_GetServerTime(callback_json cb) {
    // Another burst is under way and will set the clock for everyone.
    if (*TimeSynchronizingMark()) co_return;
    MarkHold hold(TimeSynchronizingMark());

    // Every failed attempt is followed by a pause while the mark is held, so that callers who keep asking
    // (the clock reads every frame once its base is old) never send faster than the pauses allow.
    double pause = kTimeRetryPauseSeconds;
    for (int attempt = 1;; ++attempt) {
        auto output = std::make_shared<ServerResponseObject>();
        co_await ServerUtil::RESTCall("GetServerTime", NewParam(), output);
        if (!output->IsFailed && !output->Result.empty()) {
            hold.Release();
            if (cb) cb(output->Result);
            co_return;
        }
        if (attempt >= kTimeAttemptsPerBurst) {
            platform::Log::Warning("Get server time failed " + std::to_string(attempt) +
                                   " times, giving up until asked again");
            co_await platform::DelayRealSeconds{pause};
            co_return;
        }
        platform::Log::Warning("Get server time failed, retry...");
        co_await platform::DelayRealSeconds{pause};
        pause *= 2;
    }
}

void ServerAPI::DownloadClientInfo(callback_sro cb) {
    RequireCallback("DownloadClientInfo", static_cast<bool>(cb));
    Start(_DownloadClientInfo(std::move(cb)));
}

platform::Task ServerAPI::_DownloadClientInfo(callback_sro cb) {
    co_await platform::DelaySeconds{0.5};
    co_await Send("GetClientInfo", NewParam(), std::move(cb));
}

void ServerAPI::Login(callback_sro cb) {
    RequireCallback("Login", static_cast<bool>(cb));
    Start(_Login(std::move(cb)));
}

platform::Task ServerAPI::_Login(callback_sro cb) {
    ClientData& data = ClientData::instance();
    auto param = NewParam();
    // Null when the title scene has not made the device record.
    (*param)["userCache"] = platform::ToJson(data.LocalDataCache);
    (*param)["platform"] = PlatformCode();
    const std::optional<std::string>& pushID = data.SystemSetting().PushID;
    (*param)["pushID"] = pushID ? platform::Json(*pushID) : platform::Json(nullptr);
    std::shared_ptr<ServerResponseObject> output = co_await Request("Login", std::move(param));
    // The services' credential is the session's, whichever screen asked for the log-in.
    auto judged = Judge<APIData::LoginResult>(*output);
    if (judged.verdict == Verdict::Success) ClientData::instance().serviceToken = judged.record->serviceToken;
    if (cb) cb(std::move(output));
}

void ServerAPI::CreateAvatar(callback_sro cb, ClientData::AvatarData avatar, std::string name, int weaponID) {
    RequireCallback("CreateAvatar", static_cast<bool>(cb));
    Start(_CreateAvatar(std::move(cb), std::move(avatar), std::move(name), weaponID));
}

platform::Task ServerAPI::_CreateAvatar(callback_sro cb, ClientData::AvatarData avatar, std::string name,
                                        int weaponID) {
    co_await platform::DelaySeconds{0.5};
    auto param = NewParam();
    // The device record's account, even when the cache already knows a UID.
    (*param)["UID"] = DeviceSeqID();
    (*param)["name"] = name;
    (*param)["avatar"] = platform::ToJson(avatar);
    (*param)["weaponID"] = weaponID;
    co_await Send("CreateAvatar", std::move(param), std::move(cb));
}

void ServerAPI::GetTransferID(callback_sro cb) {
    RequireCallback("GetTransferID", static_cast<bool>(cb));
    Start(_GetTransferID(std::move(cb)));
}

platform::Task ServerAPI::_GetTransferID(callback_sro cb) {
    co_await Send("GetTransferID", NewParam(), std::move(cb));
}

void ServerAPI::UseTransferID(std::string transferID, callback_sro cb) {
    RequireCallback("UseTransferID", static_cast<bool>(cb));
    Start(_UseTransferID(std::move(transferID), std::move(cb)));
}

platform::Task ServerAPI::_UseTransferID(std::string transferID, callback_sro cb) {
    auto param = NewParam();
    (*param)["originSeqID"] = DeviceSeqID();
    (*param)["transferID"] = transferID;
    (*param)["deviceID"] = platform::Engine::Require().Device().uniqueIdentifier;
    (*param)["platform"] = PlatformCode();
    co_await Send("UseTransferID", std::move(param), std::move(cb));
}

void ServerAPI::ChangeName(std::string newName, callback_sro cb) {
    RequireCallback("ChangeName", static_cast<bool>(cb));
    Start(_ChangeName(std::move(newName), std::move(cb)));
}

platform::Task ServerAPI::_ChangeName(std::string newName, callback_sro cb) {
    auto param = NewParamWithUID();
    (*param)["newName"] = newName;
    co_await Send("ChangeName", std::move(param), std::move(cb));
}

void ServerAPI::IsKeyUsable(std::string key, callback_sro cb) {
    Start(_IsKeyUsable(std::move(key), std::move(cb)));
}

platform::Task ServerAPI::_IsKeyUsable(std::string key, callback_sro cb) {
    auto param = NewParamWithUID();
    (*param)["key"] = key;
    co_await Send("IsKeyUsable", std::move(param), std::move(cb));
}
