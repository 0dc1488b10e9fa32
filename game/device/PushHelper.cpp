/*
 * Keeps three things in agreement: the player's push setting, the device's registration with the
 * push plugin and the record held by the game server. The first use of the instance starts the
 * plugin and attaches callbacks that log and show toasts. Sync first brings the plugin in line
 * with the setting and stores its registration id, then compares id and setting with the server
 * and sends them if they differ. The instance and its started flag live in per-engine state.
 */
#include "game/device/PushHelper.h"

#include <memory>
#include <optional>

#include "game/data/player/ClientData.h"
#include "game/server/BuildSettings.h"
#include "game/server/ServerResponseObject.h"
#include "game/server/ServerUtil.h"
#include "game/server/api/PushRecords.h"
#include "platform/android/PushPlugin.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"

namespace {

// The plugin is asked once a second until this much time has passed.
constexpr double kRegisterLimitSeconds = 5.1;
// Used both between registration attempts and while waiting for the player data.
constexpr double kRetrySeconds = 1;

struct PushHelperState {
    std::optional<PushHelper> instance;
    bool isInited = false;
};

PushHelperState& State() {
    return platform::Engine::Require().Single<PushHelperState>();
}

platform::PushPlugin& Plugin() {
    return platform::Engine::Require().Single<platform::PushPlugin>();
}

// The reply's push record; none when the call failed, was refused or cannot be read. A reply without a
// record gives a default one, which then differs from the settings.
std::optional<SystemSetting> PushRecordOf(const ServerResponseObject& output) {
    // An unusable reply ends as none, and SyncServer then stops without changing the local
    // settings.
    if (output.IsFailed || output.IsDisconnect || output.Result.empty()) return std::nullopt;
    auto reply = platform::FromJsonText<APIData::PushDataResponse>(output.Result);
    // Only negative codes count as a refusal; zero and positive ones are accepted.
    if (!reply || reply->errorCode < 0) return std::nullopt;
    return reply->pushResponse ? std::move(*reply->pushResponse) : SystemSetting();
}

}  // namespace

PushHelper& PushHelper::instance() {
    PushHelperState& state = State();
    if (!state.instance) state.instance.emplace();
    // The flag is set at the end of Initialise, so later calls skip it and the callbacks are not
    // attached again.
    if (!state.isInited) Initialise();
    return *state.instance;
}

bool PushHelper::isInited() {
    return State().isInited;
}

void PushHelper::Initialise() {
    platform::PushPlugin& plugin = Plugin();
    plugin.Initialize();
    // The callbacks capture nothing and fetch the plugin when they run, so they do not depend on
    // the local reference above.
    plugin.SetErrorCallback([](const std::string& id) {
        platform::Log::Info("Error!!! " + id);
        Plugin().ShowToast("Error!!!");
    });
    plugin.SetMessageCallback([](const std::map<std::string, std::string>& message) {
        Plugin().ShowToast("Message!!!");
        std::string line = "Message: \n";
        for (const auto& [key, value] : message)
            line += key + "=" + value + "\n";
        platform::Log::Info(line);
    });
    plugin.SetRegisteredCallback([](const std::string&) {
        platform::Log::Info("Registered!!! ");
        Plugin().ShowToast("Registered!!!");
        platform::Log::Info("Register: ");
    });
    plugin.SetUnregisteredCallback([](const std::string&) {
        platform::Log::Info("Unregistered!!! ");
        Plugin().ShowToast("Unregistered!!!");
    });
    plugin.SetDeletedMessagesCallback([](int total) {
        platform::Log::Info("DeleteMessages!!! " + std::to_string(total));
        Plugin().ShowToast("DeleteMessaged!!!");
    });
    State().isInited = true;
}

bool PushHelper::IsRegistered() {
    return Plugin().IsRegistered();
}

void PushHelper::Register() {
    Plugin().Register({BuildSettings::Current().pushSenderId});
}

void PushHelper::Unregister() {
    Plugin().Unregister();
}

std::string PushHelper::GetRegisterId() {
    return Plugin().GetRegistrationId();
}

platform::Task PushHelper::Sync() {
    // The order matters: the registration id must be up to date in the settings before it is
    // compared with the server's. The server step follows even after a time-out or in the editor,
    // where the plugin step returns early.
    co_await SyncPushService();
    co_await SyncServer();
}

platform::Task PushHelper::SyncPushService() {
    double elapsed = 0;
    if (platform::Engine::Require().Device().isEditor) co_return;
    while (true) {
        // Read again on every round, because the player may change the setting during the wait.
        ClientData& data = ClientData::instance();
        const bool wanted = data.SystemSetting().isEnablePush;
        if (IsRegistered() == wanted) {
            std::string id = GetRegisterId();
            // Saves only when the id has changed, so a sync with nothing new writes nothing.
            if (data.SystemSetting().PushID != id) {
                data.SystemSetting().PushID = std::move(id);
                data.SaveSystemSetting();
            }
            co_return;
        }
        if (wanted)
            Register();
        else
            Unregister();
        co_await platform::DelaySeconds{kRetrySeconds};
        elapsed += kRetrySeconds;
        // The sum counts the requested waits, not measured time. After the fifth wait it is 5,
        // still under 5.1, so a sixth check and request follow; after the sixth wait it is 6 and
        // the loop gives up.
        if (elapsed > kRegisterLimitSeconds) {
            platform::Log::Warning("time out");
            co_return;
        }
    }
}

platform::Task PushHelper::SyncServer() {
    // There is no time limit here: the task keeps waiting until player data is present.
    while (!ClientData::instance().userdata)
        co_await platform::DelaySeconds{kRetrySeconds};

    auto output = std::make_shared<ServerResponseObject>();
    co_await ServerUtil::RESTCall("GetPushData", std::make_shared<platform::Json>(platform::Json::object()),
                                  output);
    std::optional<SystemSetting> held = PushRecordOf(*output);
    if (!held) co_return;
    const SystemSetting& local = ClientData::instance().SystemSetting();
    // When both fields match, the second call is spared.
    if (held->PushID == local.PushID && held->isEnablePush == local.isEnablePush) co_return;

    // A fresh record carries just the two push fields, so other local settings keep their defaults
    // in what is sent.
    SystemSetting sent;
    sent.PushID = local.PushID;
    sent.isEnablePush = local.isEnablePush;
    auto param = std::make_shared<platform::Json>(platform::Json::object());
    (*param)["pushData"] = platform::ToJsonText(sent);
    (*param)["platform"] = platform::Engine::Require().Device().platformCode;
    output = std::make_shared<ServerResponseObject>();
    co_await ServerUtil::RESTCall("SetPushData", param, output);
    std::optional<SystemSetting> answer = PushRecordOf(*output);
    if (!answer) co_return;
    // Fetched anew after the wait instead of reusing the earlier reference. The server's answer
    // has the last word on both fields.
    SystemSetting& settings = ClientData::instance().SystemSetting();
    settings.PushID = answer->PushID;
    settings.isEnablePush = answer->isEnablePush;
}
