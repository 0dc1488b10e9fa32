#pragma once
// The settings screen. It edits a working copy of the settings and writes them into SystemSetting when
// it closes (saving only when something changed); the volumes, the graphic level and the lobby's player
// count apply as soon as their controls report, and the camera speed is saved at once. It also shows the
// account's public id and transfer id with copy buttons, renames the player, opens the customer page
// and leaves to the title or, from a battle, back to the lobby. Operation names such as
// "ChangeBGMVolumn" follow the settings file's spelling ("Volumn_Background") on purpose.
//
//   SystemPanel* panel = SystemPanel::Build(scenes, uiRoot);   // inactive until opened
//   panel->OpenInLobby();                                       // or OpenInArena() in a battle
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/Task.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/DragSlider.h"

namespace platform {
class SceneManager;
class SceneObject;
}  // namespace platform

class ServerResponseObject;
class VoiceProfile;

class SystemPanel : public platform::Component {
public:
    // Previews play at most once in this many seconds.
    static constexpr float kPreviewCooldownSeconds = 0.5f;

    platform::Handle<platform::SceneObject> mainObject;
    platform::Handle<platform::DragSlider> BGMSlider, SFXSlider, CVSlider, visiblePlayerCountSlider,
        CameraRotateSpeedSlider;
    platform::Handle<platform::TextLabel> graphicQualityLabel, visiblePlayerCountLabel, transferIDLabel,
        publicIDLabel;
    platform::Handle<platform::SceneObject> PushOpenGO, PushCloseGO;
    platform::Handle<platform::SceneObject> ShowEnemyNameOpenGO, ShowEnemyNameCloseGO;
    platform::Handle<platform::SceneObject> ShowEnemyHPOpenGO, ShowEnemyHPCloseGO;
    platform::Handle<platform::SceneObject> ShowAllyNameOpenGO, ShowAllyNameCloseGO;
    platform::Handle<platform::SceneObject> ShowAllyHPOpenGO, ShowAllyHPCloseGO;
    // Hidden, respectively shown, in a battle.
    std::vector<platform::Handle<platform::SceneObject>> CloseInArenaGOList, OpenInArenaGOList;
    static constexpr auto CopyMembers() {
        using P = SystemPanel;
        return std::tuple_cat(
            platform::CopyRemapped(&P::mainObject, &P::BGMSlider, &P::SFXSlider, &P::CVSlider,
                                   &P::visiblePlayerCountSlider, &P::CameraRotateSpeedSlider,
                                   &P::graphicQualityLabel, &P::visiblePlayerCountLabel, &P::transferIDLabel,
                                   &P::publicIDLabel),
            platform::CopyRemapped(&P::PushOpenGO, &P::PushCloseGO, &P::ShowEnemyNameOpenGO,
                                   &P::ShowEnemyNameCloseGO, &P::ShowEnemyHPOpenGO, &P::ShowEnemyHPCloseGO,
                                   &P::ShowAllyNameOpenGO, &P::ShowAllyNameCloseGO, &P::ShowAllyHPOpenGO,
                                   &P::ShowAllyHPCloseGO, &P::CloseInArenaGOList, &P::OpenInArenaGOList),
            platform::CopyFresh(&P::applying_));
    }

    // The working copy; reloaded from the settings every time the screen is activated.
    // Looked up once per screen object; -1 until then.
    int visiblePlayerMaxCount = -1;
    int visiblePlayerCount = 0;
    int graphicQuality = 0;
    // The direction of the quality button: 0 before the first press.
    int adder = 0;
    bool pushOpen = true;
    bool showEnemyName = true;
    bool showEnemyHP = true;
    bool showAllyName = true;
    bool showAllyHP = true;
    platform::Handle<VoiceProfile> voiceProfile;
    bool isSFXCD = false;
    float sfxCDTimer = 0;
    bool isVoiceCD = false;
    float voiceCDTimer = 0;

    // Opening and closing.
    void OpenInLobby();
    void OpenInArena();
    void GetTransferID();
    // Starts the closing task on the persistent task host; the screen stays up until it has run.
    void Close();

    // Controls.
    void ChangeBGMVolumn();
    void ChangeSFXVolumn();
    void ChangeCVVolumn();
    void ChangeQuality();
    void ChangeVisiblePlayerCount();
    void SwitchPushSetting();
    void SwitchShowEnemyName();
    void SwitchShowEnemyHP();
    void SwitchShowAllyName();
    void SwitchShowAllyHP();
    void ChangeCameraRotateSpeed();
    void CopyTransferID();
    void CopyPublicID();
    void OpenCustomerPage();
    void ChangeName();
    void GoToTitle();
    void GoBackToLobby();

    static void DeclareOperations(platform::OperationTable& ops);

    // The screen under `parent`, inactive: the window with its sliders, labels, switches and buttons.
    static SystemPanel* Build(platform::SceneManager& scenes, platform::SceneObject* parent);

protected:
    void WhenEnabled() override;
    void Update() override;

private:
    static platform::Task Closing(platform::Handle<SystemPanel> self);
    void GetTransferIDCallback(const std::shared_ptr<ServerResponseObject>& response);
    static void Rename(const std::string& name);
    static void ChangeNameCallback(const std::shared_ptr<ServerResponseObject>& response);
    void RefreshQualityLabel();
    void RefreshSwitches();
    void RefreshVisiblePlayerLabel();
    void PreparePreviewVoice();
    void ShowSwitchesInBattle();

    // Set while the screen puts the stored values on its controls, so that their change reports are
    // not taken for the player's.
    bool applying_ = false;
};
