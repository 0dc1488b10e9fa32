/*
 * Drives the title scene from an empty screen to the log-in and on to the next scene.
 * EnterInitialMode checks the data folder, loads the configuration and asks for the client
 * information; its reply leads through the version check to the master data and then to the log-in
 * button. Login goes through the terms, if the device has no account yet, to LoginRequest and
 * LoginCallback. The steps share ClientData and one message box, which shows progress and whose
 * callbacks offer the retries. Replies and hub tasks can outlive the controller, so they hold a
 * handle and look it up again before each use.
 */
#include "game/startup/InitialMode.h"

#include <charconv>
#include <utility>
#include <vector>

#include "game/data/player/ClientData.h"
#include "game/data/storage/LocalDataCacheObject.h"
#include "game/data/storage/LocalFileHandler.h"
#include "game/data/tables/LocalDatabase.h"
#include "game/device/WebViewFrame.h"
#include "game/device/WebViewPage.h"
#include "game/lobby/LobbyMode.h"
#include "game/server/ServerAPI.h"
#include "game/server/SystemConfig.h"
#include "game/server/api/StartupRecords.h"
#include "game/services/CVManager.h"
#include "game/services/CoroutineHub.h"
#include "game/services/MiscUtilities.h"
#include "game/services/MusicManager.h"
#include "game/services/SystemSFX.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/services/ui/UITemplates.h"
#include "game/startup/DownloadMode.h"
#include "game/startup/StartupWidgets.h"
#include "game/startup/UserTreatyPanel.h"
#include "platform/core/Files.h"
#include "platform/core/JsonRecord.h"
#include "platform/core/Log.h"
#include "platform/engine/AssetPacks.h"
#include "platform/engine/Browser.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/WidgetCamera.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/WidgetPanel.h"
#include "platform/ui/WidgetRoot.h"
#include "platform/ui/AtlasImage.h"

using platform::Handle;
using platform::SceneObject;

namespace {

// The scene's fixed texts.
constexpr const char* kConfigTitle = "設定檔更新";
constexpr const char* kVersionTitle = "版本確認";
constexpr const char* kMasterDataTitle = "遊戲資料更新";
constexpr const char* kLoginTitle = "登入手續申請";
constexpr const char* kLoginResultTitle = "登入申請結果";
constexpr const char* kTransferTitle = "繼承碼使用";
constexpr const char* kClearCacheTitle = "暫存檔清除";

constexpr const char* kConnectFailed = "連線異常\n請在網路環境良好的地方再試一次";
constexpr const char* kNoData = "取得資料失敗\n請在網路環境良好的地方再試一次";
constexpr const char* kDownloadingConfig = "下載設定檔中……";
constexpr const char* kConfigDone = "下載設定檔成功！";
constexpr const char* kCheckingVersion = "檢查版本中……";
constexpr const char* kVersionError = "版本錯誤，請至商店更新遊戲";
// Shown with the percent and a "%" appended while the archive is on its way.
constexpr const char* kDownloadingMasterData = "下載遊戲資料中……";
constexpr const char* kMasterDataFailed = "遊戲資料更新失敗\n請在網路環境良好的地方再試一次";
constexpr const char* kCheckingAccount = "檢查帳號中……";
constexpr const char* kLoggingIn = "登入中……";
constexpr const char* kLoginFailed = "登入失敗";
constexpr const char* kLoginDone = "登入成功！";
// This text and the next are appended to kLoginDone, hence the leading line break.
constexpr const char* kGoDownload = "\n前往下載資源檔……";
constexpr const char* kGoCreate = "\n前往創建新角色……";
constexpr const char* kEnterCode = "請輸入繼承碼";
constexpr const char* kCodeEmpty = "繼承碼不為空白";
constexpr const char* kTransferFailed = "繼承失敗";
constexpr const char* kTransferDone = "繼承成功\n自動重新啟動遊戲";
constexpr const char* kAskClearCache = "確定要清除暫存檔並重新下載嗎？";
constexpr const char* kClearCacheDone = "暫存檔清除成功";
constexpr const char* kClearCacheFailed = "暫存檔清除失敗\n請重新開啟遊戲後再次使用此功能";

constexpr const char* kTitleMusic = "SFX/op";
constexpr const char* kClickSound = "SFX/se_click";
constexpr const char* kArchivePath = "table/clientData.zip";
// Written and removed again at start, to learn whether the data folder takes files.
constexpr const char* kProbeFile = ".write-check";
// The server refuses a cached account it does not know with this code.
constexpr int kUnknownAccount = -3;
constexpr int kTransferCodeLength = 12;

// Keeps empty parts, so the result has at least one element: "1..2" gives "1", "", "2", and an
// empty text gives one empty part. Callers can read element 0 without a check.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

// Digits only, within an int.
bool WholeNumber(const std::string& text, int& value) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    // A number too large for an int, such as 2147483648, comes back as an error here and is
    // refused instead of wrapping. The digit check above is still needed, since from_chars would
    // take a minus sign.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

std::string ConfigValue(const char* key) {
    return SystemConfig::instance().global.Get(key);
}

// False when there is no record to save as well as when the save itself fails.
bool SaveDeviceRecord() {
    const auto& cache = ClientData::instance().LocalDataCache;
    return cache && cache->SaveLocalDataCache();
}

// A callback of the box that runs only while the controller lives.
template <typename F>
MsgBoxPanel::Callback OnController(Handle<InitialMode> self, F f) {
    // The handle is looked up when the box calls back, not when the callback is made: the player
    // may answer after the scene has gone, and then nothing happens.
    return [self, f](SceneObject&) {
        if (InitialMode* mode = self.Get()) f(*mode);
    };
}

}  // namespace

// Looked up anew by each step instead of being kept, because the steps lie whole waits and server
// replies apart. Callers must expect null; those that only show progress go on without a box,
// while those that have to offer a choice stop.
MsgBoxPanel* InitialMode::Box() {
    MsgBoxPanel* box = msgBoxPanel.Get();
    if (!box) platform::Log::Warning("The title scene has no message box");
    return box;
}

void InitialMode::SetButtonActive(const Handle<SceneObject>& button, bool active) {
    if (SceneObject* object = button.Get()) object->SetActive(active);
}

void InitialMode::WhenEnabled() {
    SetButtonActive(userTransferGO, false);
}

void InitialMode::Start() {
    SetButtonActive(loginButton, false);
    RunTask(EnterInitialMode());
}

// The order matters: the folder check comes before anything that reads or writes there, the
// volumes are set before the music starts, and the version label needs the loaded configuration.
// After the request is sent, the road goes on in DownloadClientInfoCallback and not here.
platform::Task InitialMode::EnterInitialMode() {
    if (!DataFolderUsable()) co_return;
    InitializeSystemSetting();
    MusicManager::play(platform::Resources::Current().Load<platform::AudioClip>(kTitleMusic), 0, 0);
    co_await SystemConfig::LoadConfigFromURL();
    UpdateVersionUI();
    GetLocalUserDataCacheAndUI();
    // Shown before the request goes out, so the reply's text replaces this one and not the other
    // way round.
    if (MsgBoxPanel* box = Box()) box->Show(kConfigTitle, kDownloadingConfig);
    RequestClientInfo();
    SetButtonActive(userTransferGO, true);
}

bool InitialMode::DataFolderUsable() {
    // Everything the client keeps goes there: without it nothing else can work, and the failures it
    // would cause later look like network trouble.
    const platform::DataFolder& folder = Object().Manager().GetEngine().PersistentData();
    platform::Status usable = platform::files::CreateFolders(folder.Root());
    // Each step runs only if the one before it succeeded, so usable keeps the first error for the
    // log and the message. The delete counts too: a folder that takes the probe but will not let
    // go of it is refused.
    if (usable) usable = folder.WriteText(kProbeFile, "");
    if (usable) usable = platform::files::Delete(folder.PathOf(kProbeFile));
    if (usable) return true;
    platform::Log::Error("The data folder " + folder.RootText() + " cannot be written: " + usable.error());
    // The caller ends on false, so the retry starts the whole of EnterInitialMode again. That
    // repeats nothing, since this check is its first step.
    if (MsgBoxPanel* box = Box())
        box->Show(kDataFolderTitle, std::string(kDataFolderFailed) + folder.RootText(), nullptr, nullptr,
                  OnController(HandleOf<InitialMode>(),
                               [](InitialMode& mode) { mode.RunTask(mode.EnterInitialMode()); }));
    return false;
}

void InitialMode::InitializeSystemSetting() {
    platform::SceneManager& scenes = Object().Manager();
    const ::SystemSetting& setting = ClientData::instance().SystemSetting();
    SystemSFX* sfx = SystemSFX::GetInstance();
    // The sound, music and voice objects are used beyond this scene, so they are kept when the
    // next one loads.
    scenes.KeepAcrossScenes(&sfx->Object());
    scenes.KeepAcrossScenes(MusicManager::getMusicEmitter());
    CVManager* voice = CVManager::GetManager();
    scenes.KeepAcrossScenes(&voice->Object());
    // The settings hold volumes as whole percents and the players take fractions: 80 becomes 0.8.
    // Dividing by 100.0f keeps the fraction, which an integer division would drop.
    sfx->setSFXVolume(static_cast<float>(setting.Volumn_System) / 100.0f, 0);
    MusicManager::setVolume(static_cast<float>(setting.Volumn_Background) / 100.0f, 0);
    voice->SetVolume(static_cast<float>(setting.Volumn_CV) / 100.0f);
}

// Needs the configuration that EnterInitialMode has just awaited. The value shown is the same one
// that IsCurrectVersion later compares with the server's.
void InitialMode::UpdateVersionUI() {
    if (platform::TextLabel* label = versionLabel.Get())
        label->SetText("ver. " + ConfigValue("game_server_version"));
}

void InitialMode::GetLocalUserDataCacheAndUI() {
    ClientData& data = ClientData::instance();
    // With no file the record in memory stays as it is, which on a first start means none at all.
    if (LocalFileHandler::instance().FileExsist(LocalDataCacheObject::kFileName))
        data.LocalDataCache = LocalDataCacheObject::LoadLocalDataCache();
    // A reference to the stored record and not a copy, so the tests below see what the load above
    // has just put there.
    const auto& cache = data.LocalDataCache;
    if (platform::TextLabel* label = publicIDLabel.Get())
        label->SetText(cache && !cache->publicID.empty() ? "使用者ID: " + cache->publicID : "");
    if (!cache || cache->deviceID.empty()) {
        // Only a missing record is created. One that exists without a device ID is updated with
        // its own seqID and publicID, so an account already on it is not lost.
        if (!data.LocalDataCache) data.LocalDataCache.emplace();
        LocalDataCacheObject& record = *data.LocalDataCache;
        record.UpdateLocalDataCache(record.seqID, record.publicID);
        SaveDeviceRecord();
    }
}

// Also the retry of DownloadClientInfoCallback: only the request is sent again, while the
// configuration and the device record stay as loaded.
void InitialMode::RequestClientInfo() {
    Handle<InitialMode> self = HandleOf<InitialMode>();
    ServerAPI::DownloadClientInfo([self](std::shared_ptr<ServerResponseObject> response) {
        if (InitialMode* mode = self.Get()) mode->DownloadClientInfoCallback(std::move(response));
    });
}

// Tests the reply from the outside in: the connection, an empty body, a body that is no record,
// and last the server's own error code. Each failure offers the same retry, and only a reply that
// passes them all is stored. Without a box there is no way to offer the retry, so the road ends
// here.
void InitialMode::DownloadClientInfoCallback(std::shared_ptr<ServerResponseObject> response) {
    MsgBoxPanel* box = Box();
    if (!box || !response) return;
    auto retry = OnController(HandleOf<InitialMode>(), [](InitialMode& mode) { mode.RequestClientInfo(); });
    if (response->IsFailed || response->IsDisconnect) {
        box->Show(kConfigTitle, kConnectFailed, nullptr, nullptr, retry);
        return;
    }
    if (response->Result.empty()) {
        box->Show(kConfigTitle, kNoData, nullptr, nullptr, retry);
        return;
    }
    // A reply that reads as no record is offered the same retry as an empty one.
    auto read = platform::FromJsonTextOrNull<APIData::ClientInfo>(response->Result);
    // Two ways to fail: read is false when the text does not parse, and *read is empty when it is
    // the JSON value null. Only the first carries an error text, hence the choice for the log.
    if (!read || !*read) {
        const std::string why = read ? std::string("null") : read.error();
        platform::Log::Warning("The client information is no record: " + why);
        box->Show(kConfigTitle, kNoData, nullptr, nullptr, retry);
        return;
    }
    APIData::ClientInfo& info = **read;
    if (info.errorCode != 0) {
        box->Show(kConfigTitle, info.result, nullptr, nullptr, retry);
        return;
    }
    box->Show(kConfigTitle, kConfigDone);
    // Has to come before the version check, which reads the server's version and the store address
    // from ClientData. The local info has been moved from and must not be read after this line.
    ClientData::instance().clientInfo = std::move(info);
    if (IsCurrectVersion()) RunTask(DownloadMasterData());
}

// Drops the server version's last part and compares the first two: the first must be equal as
// text, the second of the client at least as high as a number. Against server "1.4.2", clients
// "1.4" and "1.10.0" pass, while "1.3.9" and "2.0" fail. Anything that does not read as such a
// version is refused.
bool InitialMode::IsVersionAccepted(const std::string& clientVersion, const std::string& serverVersion) {
    // Three parts guarantee that rfind finds a dot and that server[1] exists below.
    if (Split(serverVersion, '.').size() < 3) return false;
    const std::vector<std::string> server = Split(serverVersion.substr(0, serverVersion.rfind('.')), '.');
    const std::vector<std::string> client = Split(clientVersion, '.');
    if (client.size() < 2 || client[0] != server[0]) return false;
    int clientMinor = 0, serverMinor = 0;
    // Compared as numbers because as text "10" would sort before "9".
    if (!WholeNumber(client[1], clientMinor) || !WholeNumber(server[1], serverMinor)) return false;
    return clientMinor >= serverMinor;
}

bool InitialMode::IsCurrectVersion() {
    MsgBoxPanel* box = Box();
    if (box) box->Show(kVersionTitle, kCheckingVersion);
    const auto& info = ClientData::instance().clientInfo;
    // Without client information the version is empty, which IsVersionAccepted refuses.
    const std::string serverVersion = info ? info->game_server_version : "";
    if (IsVersionAccepted(ConfigValue("game_server_version"), serverVersion)) return true;
    platform::Log::Warning("server version: " + serverVersion);
    // Copied into the callback by value, as the player may press the button long after this method
    // has returned.
    const std::string store = info ? info->googleplay : "";
    // The browser opens only web addresses; anything else is logged there and ignored.
    if (box)
        box->Show(kVersionTitle, kVersionError, nullptr, nullptr,
                  [store](SceneObject&) { platform::OpenURL(store); });
    // The caller starts the master-data step only on true, so a refused version leaves the road
    // here and the log-in button hidden.
    return false;
}

// Gets the table archive in place, loads the tables and only then offers the log-in. With
// isLocalStaticData set to "true" the download is left out and the tables are loaded straight
// away. Both failures end in MasterDataFailed, whose retry runs this task from the top.
platform::Task InitialMode::DownloadMasterData() {
    if (ConfigValue("isLocalStaticData") != "true") {
        const auto& info = ClientData::instance().clientInfo;
        // The two are joined without a separator, so fileurl has to bring its own closing slash.
        const std::string url = (info ? info->fileurl : std::string()) + kArchivePath;
        platform::TaskHandle update =
            CoroutineHub::GetInstance()->RunTask(LocalDatabase::_InitialDownload(url));
        // The archive is tested first, so an update that finished with it in place leaves the loop
        // normally; only one that stopped without it reaches the failure inside.
        while (!LocalDatabase::HasLocalCache()) {
            // An update that ended without the archive in place would leave the box up for ever.
            if (!update.IsRunning() && !LocalDatabase::Processing()) {
                MasterDataFailed("the master-data update ended without the archive in place");
                co_return;
            }
            // Cut, not rounded: a progress of 0.456 shows 45%.
            const int percent = static_cast<int>(LocalDatabase::DownloadingProgress() * 100.0f);
            if (MsgBoxPanel* box = Box())
                box->Show(kMasterDataTitle, kDownloadingMasterData + std::to_string(percent) + "%");
            co_await platform::DelaySeconds{kProgressSeconds};
        }
    }
    // Needs the archive that the loop waited for. The button appears only after this succeeds, so
    // nobody can log in with the tables not loaded.
    if (platform::Status loaded = ClientData::SetupMasterData(); !loaded) {
        MasterDataFailed("the tables did not load: " + loaded.error());
        co_return;
    }
    ClientData::instance().SyncServerTime();
    if (MsgBoxPanel* box = Box()) box->Close();
    ShowLoginButton();
}

// The reason goes only to the log; the player sees a fixed text and a button that starts
// DownloadMasterData again.
void InitialMode::MasterDataFailed(const std::string& why) {
    platform::Log::Error("Master data not ready, offering a retry: " + why);
    MsgBoxPanel* box = Box();
    if (!box) return;
    box->Show(kMasterDataTitle, kMasterDataFailed, nullptr, nullptr,
              OnController(HandleOf<InitialMode>(),
                           [](InitialMode& mode) { mode.RunTask(mode.DownloadMasterData()); }));
}

void InitialMode::ShowLoginButton() {
    SetButtonActive(loginButton, true);
}

void InitialMode::Login() {
    SystemSFX::GetInstance()->Play(kClickSound);
    // Hidden at once so that a second press cannot start a second log-in. From here on, a path
    // that ends without a log-in has to call ShowLoginButton, or the player is left with no way to
    // try again.
    SetButtonActive(loginButton, false);
    if (MsgBoxPanel* box = Box()) box->Show(kLoginTitle, kCheckingAccount);
    CoroutineHub::GetInstance()->RunTask(CheckUserTreaty(HandleOf<InitialMode>()));
}

// Runs on the hub and works through a handle, since the controller may be gone when the wait ends.
// A record with a seqID means the device already has an account and skips the terms; without one
// they have to be accepted first.
platform::Task InitialMode::CheckUserTreaty(Handle<InitialMode> self) {
    co_await platform::DelaySeconds{kTreatyCheckSeconds};
    // Fetched after the wait, not before: a plain pointer taken earlier could point to a
    // controller that no longer exists.
    InitialMode* mode = self.Get();
    if (!mode) co_return;
    const auto& cache = ClientData::instance().LocalDataCache;
    if (cache && !cache->seqID.empty()) {
        co_await LoginRequest(self, false);
        co_return;
    }
    if (MsgBoxPanel* box = mode->Box()) box->Close();
    UserTreatyPanel* treaty = mode->userTreatyPanel.Get();
    if (!treaty) {
        platform::Log::Warning("The title scene has no terms dialog");
        mode->ShowLoginButton();
        co_return;
    }
    // Accepting goes on to the log-in; declining only brings the button back, so the next press
    // shows the terms again.
    treaty->Open([self](SceneObject&) { StartLoginRequest(self, true); },
                 [self](SceneObject&) {
                     if (InitialMode* m = self.Get()) m->ShowLoginButton();
                 });
}

// Lets plain callbacks start the log-in, as they cannot await it themselves.
void InitialMode::StartLoginRequest(Handle<InitialMode> self, bool afterTreaty) {
    CoroutineHub::GetInstance()->RunTask(LoginRequest(std::move(self), afterTreaty));
}

// The handle is taken by value so that it lives in the task's own frame across the waits; a
// reference could outlive the callback it came from. After the terms there is one pause more,
// before the box changes to the log-in text.
platform::Task InitialMode::LoginRequest(Handle<InitialMode> self, bool afterTreaty) {
    if (afterTreaty) co_await platform::DelaySeconds{kLoginPauseSeconds};
    InitialMode* mode = self.Get();
    if (!mode) co_return;
    if (MsgBoxPanel* box = mode->Box()) box->Show(kLoginTitle, kLoggingIn);
    co_await platform::DelaySeconds{kLoginPauseSeconds};
    // The second wait may have outlived the controller, so it is checked again before the request
    // is sent. No request goes out for a title scene that has gone.
    if (!self) co_return;
    ServerAPI::Login([self](std::shared_ptr<ServerResponseObject> response) {
        if (InitialMode* m = self.Get()) m->LoginCallback(std::move(response));
    });
}

// Handles the reply in two parts: the switch deals with connection errors, empty replies and
// success and returns from each, while a refusal breaks out to the code below it. Every failure
// offers the log-in button again, as Login has hidden it.
void InitialMode::LoginCallback(std::shared_ptr<ServerResponseObject> response) {
    MsgBoxPanel* box = Box();
    if (!box || !response) return;
    Handle<InitialMode> self = HandleOf<InitialMode>();
    auto loginButtonBack = OnController(self, [](InitialMode& mode) { mode.ShowLoginButton(); });
    auto judged = ServerAPI::Judge<APIData::LoginResult>(*response);
    switch (judged.verdict) {
        case ServerAPI::Verdict::FailedOrDisconnect:
            box->Show(kLoginTitle, kConnectFailed, nullptr, nullptr, loginButtonBack);
            return;
        case ServerAPI::Verdict::Empty:
            box->Show(kLoginTitle, kNoData, nullptr, nullptr, loginButtonBack);
            return;
        case ServerAPI::Verdict::Refused:
            break;
        case ServerAPI::Verdict::Success: {
            ClientData& data = ClientData::instance();
            APIData::LoginResult& reply = *judged.record;
            if (!data.LocalDataCache) data.LocalDataCache.emplace();
            // Only a device without an account takes the one the reply names. If a seqID is
            // already there, the reply's account record is not looked at and the stored one stays.
            if (data.LocalDataCache->seqID.empty()) {
                if (reply.userDataCache) {
                    data.LocalDataCache->UpdateLocalDataCache(reply.userDataCache->seqID,
                                                              reply.userDataCache->publicID);
                    // Written before the scene changes, so the next start finds the seqID and logs
                    // in to the same account instead of asking for a new one.
                    SaveDeviceRecord();
                } else {
                    // Going on would leave the device without an account, and the next start would make
                    // yet another one.
                    platform::Log::Warning("The log-in reply names no account for this device");
                    box->Show(kLoginTitle, kLoginFailed, nullptr, nullptr, loginButtonBack);
                    return;
                }
            }
            if (reply.avatarData) {
                box->Show(kLoginResultTitle, std::string(kLoginDone) + kGoDownload);
                data.avatardata = std::move(reply.avatarData);
                // The flag tells the two cases apart for what follows, as both start the same
                // scene change below: false for a player with an avatar, true for one who still
                // has to create it. It must be set before that task starts.
                DownloadMode::isOpenAvatar() = false;
            } else {
                box->Show(kLoginResultTitle, std::string(kLoginDone) + kGoCreate);
                DownloadMode::isOpenAvatar() = true;
            }
            // Started on the hub and not on this controller, which belongs to the scene being
            // left.
            CoroutineHub::GetInstance()->RunTask(MiscUtilities::GoAvatarScene());
            return;
        }
    }

    // The reply carries the account's device record on success only; its code and text are enough here.
    if (!judged.record) {
        platform::Log::Warning("Login failed: the reply is no record");
        box->Show(kLoginTitle, kLoginFailed, nullptr, nullptr, loginButtonBack);
        return;
    }
    const int errorCode = judged.record->errorCode;
    platform::Log::Warning("Login failed: errorCode " + std::to_string(errorCode) + ", " + judged.message);
    const std::string text = std::string(kLoginFailed) + "\n" + judged.message;
    // The one refusal with a second choice: the player may give up the account on the device and
    // ask for a new one. Cancelling brings the button back and leaves the record untouched.
    if (errorCode == kUnknownAccount) {
        box->Show(
            kLoginTitle, text + kAskNewAccount,
            [self](SceneObject&) {
                auto& cache = ClientData::instance().LocalDataCache;
                if (!cache) cache.emplace();
                // Emptying the seqID is what lets LoginCallback take the account that the next
                // reply names; with the old one left in place it would be ignored. Hence the
                // record is cleared and saved before the request starts.
                cache->UpdateLocalDataCache("", "");
                SaveDeviceRecord();
                StartLoginRequest(self, true);
            },
            loginButtonBack);
        return;
    }
    box->Show(kLoginTitle, text, nullptr, nullptr, loginButtonBack);
}

void InitialMode::UseTransferID() {
    SystemSFX::GetInstance()->Play(kClickSound);
    MsgBoxPanel* box = Box();
    if (!box) return;
    Handle<InitialMode> self = HandleOf<InitialMode>();
    // This form of the box asks for text and hands it to the callback. The length and the
    // alphanumeric rule are passed along, so UseTransferCode itself tests only for an empty entry.
    box->Show(
        kTransferTitle, kEnterCode,
        [self](const std::string& code) {
            if (InitialMode* mode = self.Get()) mode->UseTransferCode(code);
        },
        nullptr, kTransferCodeLength, platform::TextInput::Validation::Alphanumeric);
}

void InitialMode::UseTransferCode(const std::string& code) {
    // An empty entry is answered here and costs no request. The player has to press the transfer
    // button again to enter another code.
    if (code.empty()) {
        if (MsgBoxPanel* box = Box()) box->Show(kTransferTitle, kCodeEmpty, nullptr, nullptr, nullptr);
        return;
    }
    Handle<InitialMode> self = HandleOf<InitialMode>();
    ServerAPI::UseTransferID(code, [self](std::shared_ptr<ServerResponseObject> response) {
        if (InitialMode* mode = self.Get()) mode->UseTransferIDCallback(std::move(response));
    });
}

// Unlike a failed log-in, a failed transfer needs no way back: it hid no button, so its messages
// carry no callback. The device record changes only on success.
void InitialMode::UseTransferIDCallback(std::shared_ptr<ServerResponseObject> response) {
    MsgBoxPanel* box = Box();
    if (!box || !response) return;
    auto judged = ServerAPI::Judge<APIData::UseTransferResult>(*response);
    switch (judged.verdict) {
        case ServerAPI::Verdict::FailedOrDisconnect:
            box->Show(kTransferTitle, kConnectFailed, nullptr, nullptr, nullptr);
            return;
        case ServerAPI::Verdict::Empty:
            box->Show(kTransferTitle, kNoData, nullptr, nullptr, nullptr);
            return;
        case ServerAPI::Verdict::Refused:
            // Without a record there is no server message to add, so the plain text stands alone.
            box->Show(kTransferTitle,
                      judged.record ? std::string(kTransferFailed) + "\n" + judged.message : kTransferFailed,
                      nullptr, nullptr, nullptr);
            return;
        case ServerAPI::Verdict::Success:
            break;
    }
    ClientData& data = ClientData::instance();
    if (!data.LocalDataCache) data.LocalDataCache.emplace();
    // Replaces the account on this device with the one the code belongs to, whatever was stored
    // before. It is saved ahead of the restart because the title scene reads the record from its
    // file again.
    data.LocalDataCache->UpdateLocalDataCache(judged.record->seqID, judged.record->publicID);
    SaveDeviceRecord();
    // The user ID in memory still belongs to the previous account, so it is emptied along with the
    // change.
    data.UID.clear();
    LobbyMode::isFirstTime() = true;
    // The restart waits for the player's answer. Its callback needs no handle, as it touches only
    // the hub and not this controller.
    box->Show(kTransferTitle, kTransferDone, nullptr, nullptr, [](SceneObject&) {
        CoroutineHub::GetInstance()->RunTask(MiscUtilities::GoTitleScene());
    });
}

// Asks first and clears only on a yes. What goes is the asset-pack cache; the device record with
// the account is not touched here. The result, good or bad, is shown in the same box.
void InitialMode::ClearCache() {
    MsgBoxPanel* box = Box();
    if (!box) return;
    Handle<InitialMode> self = HandleOf<InitialMode>();
    box->Show(kClearCacheTitle, kAskClearCache, OnController(self, [](InitialMode& mode) {
                  platform::Status cleared =
                      mode.Object().Manager().GetEngine().Single<platform::AssetPacks>().ClearCache();
                  if (!cleared)
                      platform::Log::Warning("Clearing the asset-pack cache failed: " + cleared.error());
                  if (MsgBoxPanel* b = mode.Box())
                      b->Show(kClearCacheTitle, cleared ? kClearCacheDone : kClearCacheFailed, nullptr,
                              nullptr, nullptr);
              }));
}

// The names have to match those that BuildScene gives its buttons, since a button finds its method
// by this text. Rename both together.
void InitialMode::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("Login", &InitialMode::Login);
    ops.Add("UseTransferID", &InitialMode::UseTransferID);
    ops.Add("ClearCache", &InitialMode::ClearCache);
}

void InitialMode::BuildScene(platform::Scene&) {
    using W = StartupWidgets;
    platform::SceneManager& scenes = platform::Scenes();
    // Stays in scope until the method returns, so the whole scene is built within one batch.
    platform::SceneManager::WakeBatch batch(scenes);
    SceneObject* controller = scenes.CreateObject("InitialMode");
    auto* mode = controller->AddComponent<InitialMode>();

    SceneObject* root = platform::WidgetRoot::Create("UI Root");
    mode->versionLabel =
        W::Label(scenes, root, "VersionLabel", 1, 22, {520, -330})->HandleOf<platform::TextLabel>();
    mode->publicIDLabel =
        W::Label(scenes, root, "PublicIDLabel", 1, 22, {-480, -330})->HandleOf<platform::TextLabel>();
    platform::PushButton* login =
        W::Button(scenes, root, "LoginButton", "登入遊戲", 2, {0, -160}, {320, 88}, mode, "Login");
    mode->loginButton = login->Object().GetHandle();

    SceneObject* transfer = scenes.CreateObject("UserTransfer", root);
    W::Button(scenes, transfer, "TransferButton", "繼承碼", 2, {-540, 320}, {160, 56}, mode, "UseTransferID");
    W::Button(scenes, transfer, "ClearCacheButton", "清除暫存", 2, {-360, 320}, {160, 56}, mode,
              "ClearCache");
    // The parent of both buttons, so one call shows or hides the transfer and the cache button
    // together.
    mode->userTransferGO = transfer->GetHandle();
    // Hidden until the road offers them, also in the frame before the controller starts.
    login->Object().SetActive(false);
    transfer->SetActive(false);

    // The page over the terms dialog, hidden until an address is shown in it.
    WebViewPage* page = WebViewPage::Build(scenes, root, UserTreatyPanel::kDepth + 5);

    // Takes the page, which therefore has to be built first.
    SceneObject* treaty = UserTreatyPanel::Build(scenes, root, page);
    mode->userTreatyPanel = treaty->GetComponent<UserTreatyPanel>()->HandleOf<UserTreatyPanel>();

    // Without the template msgBoxPanel stays unset and Box returns null. The road then stops at
    // the client information reply, and the log-in button does not appear.
    if (auto boxTemplate = platform::Resources::Current().LoadTemplate(UITemplates::kMsgBox)) {
        SceneObject* box = scenes.CloneObjectAsChild(*root, *boxTemplate);
        mode->msgBoxPanel = box->GetComponent<MsgBoxPanel>()->HandleOf<MsgBoxPanel>();
    } else {
        platform::Log::Error("The message box template is not registered");
    }
}
