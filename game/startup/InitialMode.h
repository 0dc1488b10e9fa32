#pragma once
// The controller of the title scene "0_Title": the start-up road from the configuration to the log-in.
// It makes the audio sources persistent, shows the version and the player's public id, fetches the client
// information and checks the version against it, has the master data updated and loaded, starts the
// clock and offers the log-in button. Log-in shows the terms dialog to a device without an account,
// offers a new account when the server does not know the cached one, and opens "1_Download". The scene
// also offers account transfer by code and clearing the asset-pack cache.
//
// Every box goes to the scene's one message box; each replaces the one before.
#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/Task.h"

namespace platform {
class Scene;
class SceneObject;
class TextLabel;
}  // namespace platform

class MsgBoxPanel;
class ServerResponseObject;
class UserTreatyPanel;

class InitialMode : public platform::Component {
public:
    // Where the scene's builder puts the controls, for whoever drives them.
    static constexpr const char* kLoginButtonPath = "UI Root/LoginButton";
    static constexpr const char* kTransferButtonPath = "UI Root/UserTransfer/TransferButton";
    static constexpr const char* kClearCacheButtonPath = "UI Root/UserTransfer/ClearCacheButton";
    static constexpr const char* kTreatyCheckBoxPath = "UI Root/UserTreaty/Main/CheckBox";
    static constexpr const char* kTreatyOkPath = "UI Root/UserTreaty/Main/OkButton";
    static constexpr const char* kTreatyNoPath = "UI Root/UserTreaty/Main/NoButton";
    // Ends the question the log-in box asks after "unknown account".
    static constexpr const char* kAskNewAccount = "\n是否建立新帳號？";
    // The box of a data folder that cannot be made or written, followed by the folder's path; its button
    // checks again.
    static constexpr const char* kDataFolderTitle = "遊戲資料夾";
    static constexpr const char* kDataFolderFailed = "無法寫入遊戲資料夾\n";

    // Pauses of the log-in road, in game time.
    static constexpr double kTreatyCheckSeconds = 0.25;
    static constexpr double kLoginPauseSeconds = 0.25;
    // How often the master-data box shows the download's progress.
    static constexpr double kProgressSeconds = 0.05;

    platform::Handle<platform::TextLabel> versionLabel;
    platform::Handle<platform::TextLabel> publicIDLabel;
    platform::Handle<platform::SceneObject> loginButton;
    // The account-transfer and cache-clearing controls.
    platform::Handle<platform::SceneObject> userTransferGO;
    platform::Handle<MsgBoxPanel> msgBoxPanel;
    platform::Handle<UserTreatyPanel> userTreatyPanel;

    // The scene's content: the UI root with the labels, the buttons, the web view page, the terms dialog
    // and the message box, and the object "InitialMode" with this controller.
    static void BuildScene(platform::Scene& scene);

    // The scene's buttons.
    void Login();
    void UseTransferID();
    void ClearCache();

    static void SetButtonActive(const platform::Handle<platform::SceneObject>& button, bool active);
    // "ver. " + the configuration's "game_server_version".
    void UpdateVersionUI();
    // The version gate against the stored client information; shows its boxes. True when the client may
    // go on.
    bool IsCurrectVersion();
    // The comparison itself: the first parts equal as texts and the client's second part, as a whole
    // number, at least the server's. A server version of fewer than three parts, or whose second part is
    // no whole number, is refused.
    static bool IsVersionAccepted(const std::string& clientVersion, const std::string& serverVersion);

    void DownloadClientInfoCallback(std::shared_ptr<ServerResponseObject> response);
    void LoginCallback(std::shared_ptr<ServerResponseObject> response);
    void UseTransferIDCallback(std::shared_ptr<ServerResponseObject> response);

    static void DeclareOperations(platform::OperationTable& ops);

protected:
    void WhenEnabled() override;
    void Start() override;

private:
    platform::Task EnterInitialMode();
    // False, with the log line and a box that checks again, when the data folder cannot be written.
    bool DataFolderUsable();
    void InitializeSystemSetting();
    void GetLocalUserDataCacheAndUI();
    void RequestClientInfo();
    platform::Task DownloadMasterData();
    void MasterDataFailed(const std::string& why);
    // The log-in road's tasks, on the persistent task host.
    static platform::Task CheckUserTreaty(platform::Handle<InitialMode> self);
    static platform::Task LoginRequest(platform::Handle<InitialMode> self, bool afterTreaty);
    static void StartLoginRequest(platform::Handle<InitialMode> self, bool afterTreaty);
    void ShowLoginButton();
    void UseTransferCode(const std::string& code);
    // The scene's box, or null (logged) when the scene has none.
    MsgBoxPanel* Box();
};
