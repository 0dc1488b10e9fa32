/*
 * Runs the settings screen shared by the lobby and the arena. Opening it copies the stored
 * settings into sliders and working members; the player's changes alter those copies and, where
 * something can react at once, the running sound, lobby or battle. Closing compares the copies
 * with the stored settings and saves once if anything differs, while the camera speed is saved as
 * soon as its drag ends. The screen also carries the account actions: showing and copying ids,
 * renaming, customer service and leaving. Server replies and coroutines can outlast the screen, so
 * they reach it through a handle that is checked first.
 */
#include "game/data/player/SystemPanel.h"

#include <cmath>
#include <utility>

#include "game/arena/ArenaMain.h"
#include "game/data/assets/FileManager.h"
#include "game/data/player/ClientData.h"
#include "game/data/tables/ConfigIntData.h"
#include "game/data/tables/ConfigStringData.h"
#include "game/device/ClipboardManager.h"
#include "game/device/PushHelper.h"
#include "game/device/WebViewPage.h"
#include "game/lobby/LobbyMain.h"
#include "game/lobby/LobbyMode.h"
#include "game/server/ServerAPI.h"
#include "game/server/ServerResponseObject.h"
#include "game/server/api/PlayerRecords.h"
#include "game/server/api/StartupRecords.h"
#include "game/services/CVManager.h"
#include "game/services/Caption.h"
#include "game/services/CoroutineHub.h"
#include "game/services/MiscUtilities.h"
#include "game/services/MusicManager.h"
#include "game/services/SystemSFX.h"
#include "game/services/VoiceProfile.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/services/ui/UIUtility.h"
#include "game/startup/StartupWidgets.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"
#include "platform/engine/Audio.h"
#include "platform/engine/DistortionAndBloom.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/UICollider.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/WidgetPanel.h"
#include "platform/ui/DragSlider.h"
#include "platform/ui/AtlasImage.h"

namespace {

constexpr const char* kSystemTitle = "系統";
// This default and the next stand in when the configuration table answers -1 for the matching key.
constexpr int kDefaultVisiblePlayerMax = 30;
constexpr int kDefaultPlayerNameSize = 8;
// Caps what can be typed into the prompt. Rename applies the real limit afterwards, which comes
// from the configuration and may be smaller.
constexpr int kNamePromptLimit = 15;

// Stays silent when there is no sound effect player.
void PlaySound(const std::string& name) {
    if (SystemSFX* sfx = SystemSFX::GetInstance()) sfx->Play(name);
}

// Reads 0 when the slider no longer exists, the same as a slider pulled fully down.
float SliderValue(const platform::Handle<platform::DragSlider>& slider) {
    platform::DragSlider* s = slider.Get();
    return s ? s->Value() : 0;
}

// A slider position as a whole percentage, cut as the settings file keeps it.
int Percent(const platform::Handle<platform::DragSlider>& slider) {
    // The cast drops the fraction: a position of 0.756 becomes 75, not 76.
    return static_cast<int>(SliderValue(slider) * 100);
}

void SetSlider(const platform::Handle<platform::DragSlider>& slider, float value) {
    if (platform::DragSlider* s = slider.Get()) s->SetValue(value);
}

// Shows exactly one of two objects, so a switch can never display both of its states or neither.
void ShowPair(const platform::Handle<platform::SceneObject>& open,
              const platform::Handle<platform::SceneObject>& close, bool on) {
    if (platform::SceneObject* o = open.Get()) o->SetActive(on);
    if (platform::SceneObject* c = close.Get()) c->SetActive(!on);
}

// Null outside the lobby. Callers must check it or pass it to Acknowledge, which then does
// nothing.
MsgBoxPanel* LobbyBox() {
    LobbyMode* lobby = LobbyMode::instance();
    return lobby ? lobby->msgBoxPanel.Get() : nullptr;
}

// A box with one button that only closes it.
void Acknowledge(MsgBoxPanel* box, const std::string& title, const std::string& text) {
    if (box)
        box->Show(title, text, MsgBoxPanel::Callback(), MsgBoxPanel::Callback(), MsgBoxPanel::Callback());
}

// The hub runs the task, so the scene change does not depend on the settings screen staying alive.
void GoTitle() {
    CoroutineHub::GetInstance()->RunTask(MiscUtilities::GoTitleScene());
}

}  // namespace

// The transfer code is requested on each opening in the lobby; the arena opening leaves it out, as
// the label for it is hidden there.
void SystemPanel::OpenInLobby() {
    Object().SetActive(true);
    GetTransferID();
}

// Swaps the lobby-only parts for the arena-only ones before the screen is shown, so that it
// appears with the right set.
void SystemPanel::OpenInArena() {
    for (auto& o : CloseInArenaGOList)
        if (platform::SceneObject* go = o.Get()) go->SetActive(false);
    for (auto& o : OpenInArenaGOList)
        if (platform::SceneObject* go = o.Get()) go->SetActive(true);
    Object().SetActive(true);
}

void SystemPanel::GetTransferID() {
    PlaySound("SFX/se_click");
    // The reply may come after the screen has been destroyed. Capturing a handle instead of `this`
    // lets the callback notice that and drop the reply.
    platform::Handle<SystemPanel> self = HandleOf<SystemPanel>();
    ServerAPI::GetTransferID([self](std::shared_ptr<ServerResponseObject> response) {
        if (SystemPanel* panel = self.Get()) panel->GetTransferIDCallback(response);
    });
}

// Tells apart three failures: no usable response, text that does not parse, and a parsed reply
// that carries a message in `result`. The last one adds the server's error code to the box. Only a
// reply with an empty `result` fills the label.
void SystemPanel::GetTransferIDCallback(const std::shared_ptr<ServerResponseObject>& response) {
    const std::string failed = Caption::Get("GetTransferIDFailed");
    if (!response || response->IsFailed || response->IsDisconnect || response->Result.empty()) {
        Acknowledge(LobbyBox(), kSystemTitle, failed);
        return;
    }
    auto reply = platform::FromJsonText<APIData::GetTransferResult>(response->Result);
    if (!reply) {
        Acknowledge(LobbyBox(), kSystemTitle, failed);
        return;
    }
    if (!reply->result.empty()) {
        Acknowledge(LobbyBox(), kSystemTitle,
                    failed + "\n" + Caption::Get("errorCode", {std::to_string(reply->errorCode)}));
        return;
    }
    if (platform::TextLabel* label = transferIDLabel.Get()) label->SetText(reply->transferID);
}

// Loads the working copies from the stored settings each time the screen is enabled, so a reopened
// screen shows what was last saved. Percentages become slider positions from 0 to 1: a stored 75
// gives 0.75.
void SystemPanel::WhenEnabled() {
    if (platform::SceneObject* main = mainObject.Get()) UIUtility::PopUp(main, 0.15f, "SFX/connect");
    ClientData& data = ClientData::instance();
    const SystemSetting& setting = data.SystemSetting();
    // The music and visible-player handlers return at once while this is set. Without it, placing
    // the sliders below could count as changes made by the player, and the player count could be
    // recalculated from a position before its own setting had been read.
    applying_ = true;

    SetSlider(BGMSlider, static_cast<float>(setting.Volumn_Background) / 100);
    SetSlider(SFXSlider, static_cast<float>(setting.Volumn_System) / 100);
    SetSlider(CVSlider, static_cast<float>(setting.Volumn_CV) / 100);
    // The handlers are stored in the sliders and may be called later, so they hold a handle and
    // look the panel up on each call. Enabling the screen again replaces them instead of adding a
    // second set.
    platform::Handle<SystemPanel> self = HandleOf<SystemPanel>();
    if (platform::DragSlider* s = SFXSlider.Get())
        s->onDragFinished = [self] {
            if (SystemPanel* panel = self.Get()) panel->ChangeSFXVolumn();
        };
    if (platform::DragSlider* s = CVSlider.Get())
        s->onDragFinished = [self] {
            if (SystemPanel* panel = self.Get()) panel->ChangeCVVolumn();
        };

    // -1 means the maximum has not been read yet. It is looked up on the first enabling and then
    // kept, with 30 in place of a missing configuration entry.
    if (visiblePlayerMaxCount == -1) {
        visiblePlayerMaxCount = ConfigIntData::GetInstance().GetConfig("visiblePlayerMaxCount");
        if (visiblePlayerMaxCount == -1) visiblePlayerMaxCount = kDefaultVisiblePlayerMax;
    }
    visiblePlayerCount = setting.visiblePlayerCount;
    // A configured maximum of 0 would divide by zero, so the slider is then left where it is. With
    // a maximum of 30, a stored count of 15 puts it at 0.5.
    if (visiblePlayerMaxCount != 0)
        SetSlider(visiblePlayerCountSlider, static_cast<float>(visiblePlayerCount) / visiblePlayerMaxCount);
    RefreshVisiblePlayerLabel();
    graphicQuality = setting.graphicQuality;
    RefreshQualityLabel();

    pushOpen = setting.isEnablePush;
    showEnemyName = setting.isShowEnemyName;
    showEnemyHP = setting.isShowEnemyHP;
    showAllyName = setting.isShowAllyName;
    showAllyHP = setting.isShowAllyNPCHP;
    RefreshSwitches();
    SetSlider(CameraRotateSpeedSlider, static_cast<float>(setting.CameraRotateSpeedSlider) / 100);
    if (platform::DragSlider* s = CameraRotateSpeedSlider.Get())
        s->onDragFinished = [self] {
            if (SystemPanel* panel = self.Get()) panel->ChangeCameraRotateSpeed();
        };

    // The id comes from the local data cache, not from the account record, and the label is blank
    // while no such cache is loaded.
    if (platform::TextLabel* label = publicIDLabel.Get())
        label->SetText(data.LocalDataCache ? data.LocalDataCache->publicID : "");
    applying_ = false;
    PreparePreviewVoice();
}

// Makes sure the voice sample played by ChangeCVVolumn belongs to the avatar's present gender and
// voice. Without avatar data, or when the template cannot be loaded, the panel keeps whatever
// sample it had.
void SystemPanel::PreparePreviewVoice() {
    const ClientData& data = ClientData::instance();
    if (!data.avatardata) return;
    const std::string name = data.avatardata->GetCVFileName();
    VoiceProfile* current = voiceProfile.Get();
    // A copy whose object name contains the voice file name is already the right one, which spares
    // loading and cloning on every opening.
    if (current && current->Object().Name().find(name) != std::string::npos) return;
    FileManager::TemplatePtr voice = FileManager::LoadVoice(name);
    if (!voice) return;
    platform::SceneObject* copy = platform::Scenes().CloneObject(*voice);
    auto* profile = copy->GetComponent<VoiceProfile>();
    // A template without a voice profile is useless as a sample, so its copy is destroyed here;
    // otherwise it would stay in the scene with nobody holding it.
    if (!profile) {
        platform::Log::Warning("The voice template " + name + " has no voice profile");
        platform::Scenes().Destroy(copy);
        return;
    }
    // The preview of an earlier look goes.
    if (current) platform::Scenes().Destroy(&current->Object());
    voiceProfile = profile->HandleOf<VoiceProfile>();
}

// Counts down the pauses between sample sounds. Once a flag is set, its timer grows by the frame
// time until it reaches kPreviewCooldownSeconds; the following frame resets the timer and clears
// the flag, so the next drag may sound again.
void SystemPanel::Update() {
    const float step = platform::Engine::Require().GetTime().DeltaTime();
    auto cool = [step](bool& flag, float& timer) {
        if (!flag) return;
        if (timer < kPreviewCooldownSeconds) {
            timer += step;
        } else {
            timer = 0;
            flag = false;
        }
    };
    cool(isSFXCD, sfxCDTimer);
    cool(isVoiceCD, voiceCDTimer);
}

void SystemPanel::ChangeBGMVolumn() {
    // Set while WhenEnabled is placing the sliders; see there.
    if (applying_) return;
    MusicManager::setVolume(SliderValue(BGMSlider), 0);
}

// The volume is applied on every call, and only the sample sound is held back by the cooldown.
// Setting the volume first lets the sample play at the level just chosen.
void SystemPanel::ChangeSFXVolumn() {
    const float value = SliderValue(SFXSlider);
    if (SystemSFX* sfx = SystemSFX::GetInstance()) sfx->setSFXVolume(value, 0);
    platform::SoundListener::SetVolume(value);
    if (isSFXCD) return;
    PlaySound("SFX/connect");
    isSFXCD = true;
}

void SystemPanel::ChangeCVVolumn() {
    if (CVManager* cv = CVManager::GetManager()) cv->SetVolume(SliderValue(CVSlider));
    VoiceProfile* profile = voiceProfile.Get();
    // A missing sample does not start the cooldown, so the voice can be heard as soon as one has
    // been prepared.
    if (!profile || isVoiceCD) return;
    profile->PlayNormal();
    isVoiceCD = true;
}

// One button walks the levels back and forth instead of jumping from the last to the first.
// `adder` remembers the direction and turns at the ends: starting from 0 the presses give 1, 2, 1,
// 0, 1. The very first press goes down only when the level is already 2. The new level is shown at
// once but stored only by Closing.
void SystemPanel::ChangeQuality() {
    PlaySound("SFX/se_click");
    if (adder == 0)
        adder = graphicQuality == 2 ? -1 : 1;
    else if (adder == -1 && graphicQuality == 0)
        adder = 1;
    else if (adder == 1 && graphicQuality == 2)
        adder = -1;
    graphicQuality += adder;
    RefreshQualityLabel();
    if (platform::DistortionAndBloom::Current())
        platform::DistortionAndBloom::SetGraphicLevel(graphicQuality);
}

// The scale runs downwards: 0 is the best quality and 2 the lowest. Any other value is labelled as
// the best.
void SystemPanel::RefreshQualityLabel() {
    const char* key = graphicQuality == 2   ? "GraphicQualityBad"
                      : graphicQuality == 1 ? "GraphicQualityNormal"
                                            : "GraphicQualityGood";
    if (platform::TextLabel* label = graphicQualityLabel.Get()) label->SetText(Caption::Get(key));
}

void SystemPanel::ChangeVisiblePlayerCount() {
    if (applying_) return;
    // Rounds down to whole players: a position of 0.55 with a maximum of 30 gives 16.5 and so 16.
    // Only the far right end yields the full maximum.
    visiblePlayerCount = static_cast<int>(
        std::floor(SliderValue(visiblePlayerCountSlider) * static_cast<float>(visiblePlayerMaxCount)));
    RefreshVisiblePlayerLabel();
    // The lobby follows while the slider moves; the setting itself waits for Closing.
    if (LobbyMain* lobby = LobbyMain::Instance()) lobby->OnVisiblePlayerCountChanged(visiblePlayerCount);
}

void SystemPanel::RefreshVisiblePlayerLabel() {
    if (platform::TextLabel* label = visiblePlayerCountLabel.Get())
        label->SetText(std::to_string(visiblePlayerCount));
}

// Draws all five switches from the working members, so those members must be changed before this
// is called.
void SystemPanel::RefreshSwitches() {
    ShowPair(PushOpenGO, PushCloseGO, pushOpen);
    ShowPair(ShowEnemyNameOpenGO, ShowEnemyNameCloseGO, showEnemyName);
    ShowPair(ShowEnemyHPOpenGO, ShowEnemyHPCloseGO, showEnemyHP);
    ShowPair(ShowAllyNameOpenGO, ShowAllyNameCloseGO, showAllyName);
    ShowPair(ShowAllyHPOpenGO, ShowAllyHPCloseGO, showAllyHP);
}

// Changes only the working copy. The push service is synchronised in Closing, so switching on and
// off again before closing causes no synchronisation.
void SystemPanel::SwitchPushSetting() {
    PlaySound("SFX/se_click");
    pushOpen = !pushOpen;
    RefreshSwitches();
}

// Hands all four values to the running battle together, and does nothing in the lobby. They are
// plain booleans, so a swapped order would compile without complaint: enemy name, enemy HP, ally
// name, ally HP.
void SystemPanel::ShowSwitchesInBattle() {
    if (ArenaMain* arena = ArenaMain::Instance())
        arena->UpdateShowOrNot(showEnemyName, showEnemyHP, showAllyName, showAllyHP);
}

// This and the next three follow one pattern: flip the working value, redraw the switches, then
// inform the battle. The stored setting changes only in Closing.
void SystemPanel::SwitchShowEnemyName() {
    PlaySound("SFX/se_click");
    showEnemyName = !showEnemyName;
    RefreshSwitches();
    ShowSwitchesInBattle();
}

void SystemPanel::SwitchShowEnemyHP() {
    PlaySound("SFX/se_click");
    showEnemyHP = !showEnemyHP;
    RefreshSwitches();
    ShowSwitchesInBattle();
}

void SystemPanel::SwitchShowAllyName() {
    PlaySound("SFX/se_click");
    showAllyName = !showAllyName;
    RefreshSwitches();
    ShowSwitchesInBattle();
}

void SystemPanel::SwitchShowAllyHP() {
    PlaySound("SFX/se_click");
    showAllyHP = !showAllyHP;
    RefreshSwitches();
    ShowSwitchesInBattle();
}

void SystemPanel::ChangeCameraRotateSpeed() {
    const int speed = Percent(CameraRotateSpeedSlider);
    ClientData& data = ClientData::instance();
    // Ending a drag on the same whole percentage writes nothing. Otherwise the value is saved
    // here, and Closing does not deal with this slider at all.
    if (speed == data.SystemSetting().CameraRotateSpeedSlider) return;
    data.SystemSetting().CameraRotateSpeedSlider = speed;
    data.SaveSystemSetting();
}

// The label is the only place where the panel keeps the transfer code, so the shown text is what
// gets copied.
void SystemPanel::CopyTransferID() {
    if (platform::TextLabel* label = transferIDLabel.Get()) ClipboardManager::CopyToClipboard(label->Text());
}

void SystemPanel::CopyPublicID() {
    if (platform::TextLabel* label = publicIDLabel.Get()) ClipboardManager::CopyToClipboard(label->Text());
}

void SystemPanel::OpenCustomerPage() {
    PlaySound("SFX/se_click");
    // The web page view belongs to the lobby, so in the arena this ends with a warning in the log.
    LobbyMode* lobby = LobbyMode::instance();
    WebViewPage* page = lobby ? lobby->webViewRoot.Get() : nullptr;
    if (!page) {
        platform::Log::Warning("No web page to open the customer page in");
        return;
    }
    page->OpenWebview(ConfigStringData::GetInstance().GetConfig("customerServiceURL"), nullptr);
}

void SystemPanel::ChangeName() {
    MsgBoxPanel* box = LobbyBox();
    if (!box) return;
    // The handler captures no panel and Rename is static, so confirming the prompt works even if
    // the settings screen has gone by then.
    box->Show(Caption::Get("ChangeName"), Caption::Get("ChangeNameTips"),
              MsgBoxPanel::Callback_Input([](const std::string& name) { Rename(name); }),
              MsgBoxPanel::Callback(), kNamePromptLimit, platform::TextInput::Validation::None);
}

// Checks the name locally before asking the server. An unchanged name ends quietly without a
// request, while an empty or overlong one gets its own message.
void SystemPanel::Rename(const std::string& name) {
    const ClientData& data = ClientData::instance();
    if (data.userdata && name == data.userdata->name) return;
    int limit = ConfigIntData::GetInstance().GetConfig("playerNameSize");
    if (limit == -1) limit = kDefaultPlayerNameSize;
    if (name.empty()) {
        Acknowledge(LobbyBox(), Caption::Get("ChangeName"), Caption::Get("warning_name_empty"));
        return;
    }
    // Length is counted in UTF-16 units, not bytes: a common Chinese character counts 1 and most
    // emoji count 2. A negative limit is raised to 0 first, since converting it to size_t would
    // make it huge and let every name pass.
    if (platform::Utf16Length(name) > static_cast<size_t>(limit < 0 ? 0 : limit)) {
        Acknowledge(LobbyBox(), Caption::Get("ChangeName"), Caption::Get("ChangeNameSizeTooMany"));
        return;
    }
    ServerAPI::ChangeName(
        name, [](std::shared_ptr<ServerResponseObject> response) { ChangeNameCallback(response); });
}

// Without a usable response the box's confirm button leads back to the title. A parsed reply with
// an error code of 0 or more is a success. A negative code or unreadable text only warns, and the
// cached name stays as it was.
void SystemPanel::ChangeNameCallback(const std::shared_ptr<ServerResponseObject>& response) {
    if (!response || response->IsFailed || response->IsDisconnect || response->Result.empty()) {
        const bool failed = !response || response->IsFailed || response->IsDisconnect;
        if (MsgBoxPanel* box = LobbyBox())
            box->Show(Caption::Get("Error"),
                      Caption::Get(failed ? "error_response_failed_or_disconnect" : "error_response_empty"),
                      MsgBoxPanel::Callback([](platform::SceneObject&) { GoTitle(); }),
                      MsgBoxPanel::Callback());
        return;
    }
    platform::Log::Warning(response->Result);
    auto reply = platform::FromJsonText<APIData::UserDataResponse>(response->Result);
    if (reply && reply->errorCode >= 0) {
        // A reply without the account record leaves the cached one.
        if (reply->userdata) ClientData::instance().userdata = std::move(reply->userdata);
        return;
    }
    if (!LobbyMode::instance()) return;
    std::string text = Caption::Get("ChangeNameError");
    // The server's own message is added only when the reply could be parsed.
    if (reply) text += "\n" + reply->result;
    Acknowledge(LobbyBox(), Caption::Get("Warning"), text);
}

void SystemPanel::GoToTitle() {
    PlaySound("SFX/se_click");
    if (MsgBoxPanel* box = LobbyBox())
        box->Show(kSystemTitle, Caption::Get("CheckGoBackToTitle"),
                  MsgBoxPanel::Callback([](platform::SceneObject&) { GoTitle(); }),
                  MsgBoxPanel::Callback([](platform::SceneObject&) {}));
}

void SystemPanel::GoBackToLobby() {
    PlaySound("SFX/se_click");
    // The arena has its own message box, as the lobby's is not available during a battle.
    ArenaMain* arena = ArenaMain::Instance();
    MsgBoxPanel* box = arena ? arena->msgBoxPanel.Get() : nullptr;
    if (!box) return;
    box->Show(kSystemTitle, Caption::Get("CheckGoBackToLobby"),
              MsgBoxPanel::Callback([](platform::SceneObject&) {
                  // The battle may have ended while the question was open, so the arena is looked
                  // up again instead of being captured.
                  if (ArenaMain* a = ArenaMain::Instance()) a->QuitGame();
              }),
              MsgBoxPanel::Callback([](platform::SceneObject&) {}));
}

void SystemPanel::Close() {
    PlaySound("SFX/se_switch");
    // The task is given to the hub and receives a handle, because it may have to wait for the push
    // service longer than this screen lives.
    CoroutineHub::GetInstance()->RunTask(Closing(HandleOf<SystemPanel>()));
}

platform::Task SystemPanel::Closing(platform::Handle<SystemPanel> self) {
    SystemPanel* panel = self.Get();
    // Everything needed from the panel is read before the first wait. After that the panel may be
    // gone, and only the handle may be asked.
    if (!panel) co_return;
    // The working copy as the player left it: a scene change during the push synchronisation loses only
    // the screen.
    const int background = Percent(panel->BGMSlider);
    const int system = Percent(panel->SFXSlider);
    const int cv = Percent(panel->CVSlider);
    const int quality = panel->graphicQuality;
    const int players = panel->visiblePlayerCount;
    const bool push = panel->pushOpen;
    const bool enemyName = panel->showEnemyName, enemyHP = panel->showEnemyHP;
    const bool allyName = panel->showAllyName, allyHP = panel->showAllyHP;

    bool changed = false;
    // Stores a value only when it differs and remembers that something did, so closing an
    // untouched screen writes no file.
    auto take = [&changed](auto& stored, auto value) {
        if (stored == value) return;
        stored = value;
        changed = true;
    };
    ClientData& data = ClientData::instance();
    take(data.SystemSetting().Volumn_Background, background);
    take(data.SystemSetting().Volumn_System, system);
    take(data.SystemSetting().Volumn_CV, cv);
    take(data.SystemSetting().graphicQuality, quality);
    take(data.SystemSetting().visiblePlayerCount, players);
    // The push switch is handled apart because it needs a synchronisation. The new value is stored
    // before the wait begins, and the coroutine continues below only when that has finished.
    if (push != data.SystemSetting().isEnablePush) {
        data.SystemSetting().isEnablePush = push;
        co_await PushHelper::instance().Sync();
        changed = true;
    }
    // The settings are fetched again after the possible wait instead of holding a reference across
    // it.
    SystemSetting& setting = ClientData::instance().SystemSetting();
    take(setting.isShowEnemyName, enemyName);
    take(setting.isShowEnemyHP, enemyHP);
    take(setting.isShowAllyName, allyName);
    take(setting.isShowAllyNPCHP, allyHP);
    // One save covers the values stored before and after the wait.
    if (changed) ClientData::instance().SaveSystemSetting();
    // The screen is hidden, not destroyed, so it can be opened again; if a scene change removed it
    // meanwhile, there is nothing to hide.
    if (SystemPanel* still = self.Get()) still->Object().SetActive(false);
}

// Makes the methods callable by name. Build refers to them by these texts when it wires buttons
// and sliders, so a name changed here must be changed there too, and the compiler will not notice
// a mismatch.
void SystemPanel::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("OpenInLobby", &SystemPanel::OpenInLobby);
    ops.Add("OpenInArena", &SystemPanel::OpenInArena);
    ops.Add("Close", &SystemPanel::Close);
    ops.Add("ChangeBGMVolumn", &SystemPanel::ChangeBGMVolumn);
    ops.Add("ChangeSFXVolumn", &SystemPanel::ChangeSFXVolumn);
    ops.Add("ChangeCVVolumn", &SystemPanel::ChangeCVVolumn);
    ops.Add("ChangeQuality", &SystemPanel::ChangeQuality);
    ops.Add("ChangeVisiblePlayerCount", &SystemPanel::ChangeVisiblePlayerCount);
    ops.Add("SwitchPushSetting", &SystemPanel::SwitchPushSetting);
    ops.Add("SwitchShowEnemyName", &SystemPanel::SwitchShowEnemyName);
    ops.Add("SwitchShowEnemyHP", &SystemPanel::SwitchShowEnemyHP);
    ops.Add("SwitchShowAllyName", &SystemPanel::SwitchShowAllyName);
    ops.Add("SwitchShowAllyHP", &SystemPanel::SwitchShowAllyHP);
    ops.Add("ChangeCameraRotateSpeed", &SystemPanel::ChangeCameraRotateSpeed);
    ops.Add("CopyTransferID", &SystemPanel::CopyTransferID);
    ops.Add("CopyPublicID", &SystemPanel::CopyPublicID);
    ops.Add("OpenCustomerPage", &SystemPanel::OpenCustomerPage);
    ops.Add("ChangeName", &SystemPanel::ChangeName);
    ops.Add("GoToTitle", &SystemPanel::GoToTitle);
    ops.Add("GoBackToLobby", &SystemPanel::GoBackToLobby);
}

namespace {

using W = StartupWidgets;

// Builds a caption and a draggable track on the same height. The foreground picture lies inside
// the track at the same size and is handed to the slider as the part that shows its value. The
// collider lets the track receive touches.
platform::DragSlider* Slider(platform::SceneManager& scenes, platform::SceneObject* parent,
                           const std::string& name, const std::string& caption, float y) {
    W::Label(scenes, parent, name + "Caption", 3, 28, {-300, y}, caption);
    platform::AtlasImage* track = W::Sprite(scenes, parent, name, 2, {400, 32}, {100, y});
    track->Object().AddComponent<platform::UICollider>();
    auto* slider = track->Object().AddComponent<platform::DragSlider>();
    platform::AtlasImage* fill = W::Sprite(scenes, &track->Object(), "Foreground", 3, {400, 32});
    slider->foregroundWidget = fill->HandleOf<platform::WidgetBase>();
    return slider;
}

// A switch button showing "開" while on and "關" while off.
void Switch(platform::SceneManager& scenes, platform::SceneObject* parent, SystemPanel* panel,
            const std::string& name, const std::string& caption, platform::Vector2 position,
            const std::string& operation, platform::Handle<platform::SceneObject>& open,
            platform::Handle<platform::SceneObject>& close) {
    W::Label(scenes, parent, name + "Caption", 3, 28, {position.x - 150, position.y}, caption);
    platform::PushButton* button =
        W::Button(scenes, parent, name, "", 2, position, {120, 56}, panel, operation);
    // Both texts lie on the same spot of a button that has no caption of its own. Their handles go
    // out through the parameters, and RefreshSwitches then shows one of them at a time.
    open = W::Label(scenes, &button->Object(), "Open", 4, 28, {}, "開")->Object().GetHandle();
    close = W::Label(scenes, &button->Object(), "Close", 4, 28, {}, "關")->Object().GetHandle();
}

}  // namespace

// Creates the whole screen in code and returns it hidden. Handles to the parts are kept in the
// panel, and their contents are filled in when the screen is enabled, so no setting is read here.
SystemPanel* SystemPanel::Build(platform::SceneManager& scenes, platform::SceneObject* parent) {
    platform::SceneObject* screen = scenes.CreateObject("SystemPanel", parent);
    screen->AddComponent<platform::WidgetPanel>()->SetDepth(30);
    auto* panel = screen->AddComponent<SystemPanel>();
    platform::SceneObject* main = &W::Sprite(scenes, screen, "Main", 1, {1000, 1200})->Object();
    panel->mainObject = main->GetHandle();

    panel->BGMSlider = Slider(scenes, main, "BGMSlider", "音樂", 500)->HandleOf<platform::DragSlider>();
    panel->BGMSlider->onChange.push_back(platform::EventAction(panel, "ChangeBGMVolumn"));
    // This slider, the voice and the camera speed get no change action here. WhenEnabled gives
    // them a handler for the end of a drag, so samples and saves do not happen at every step of
    // the movement.
    panel->SFXSlider = Slider(scenes, main, "SFXSlider", "音效", 430)->HandleOf<platform::DragSlider>();
    panel->CVSlider = Slider(scenes, main, "CVSlider", "語音", 360)->HandleOf<platform::DragSlider>();
    panel->CameraRotateSpeedSlider =
        Slider(scenes, main, "CameraRotateSpeedSlider", "鏡頭速度", 290)->HandleOf<platform::DragSlider>();

    // What only the lobby offers.
    platform::SceneObject* lobbyOnly = scenes.CreateObject("LobbyOnly", main);
    // Everything placed under this one object disappears in the arena through this single entry.
    panel->CloseInArenaGOList.push_back(lobbyOnly->GetHandle());
    panel->visiblePlayerCountSlider = Slider(scenes, lobbyOnly, "VisiblePlayerCountSlider", "顯示人數", 220)
                                          ->HandleOf<platform::DragSlider>();
    panel->visiblePlayerCountSlider->onChange.push_back(
        platform::EventAction(panel, "ChangeVisiblePlayerCount"));
    panel->visiblePlayerCountLabel =
        W::Label(scenes, lobbyOnly, "VisiblePlayerCount", 3, 28, {360, 220})->HandleOf<platform::TextLabel>();
    W::Label(scenes, lobbyOnly, "GraphicQualityCaption", 3, 28, {-300, 150}, "畫質");
    platform::PushButton* quality =
        W::Button(scenes, lobbyOnly, "GraphicQuality", "", 2, {100, 150}, {200, 56}, panel, "ChangeQuality");
    // The button creates its own label, so that label is looked up among its children and reused
    // to show the quality.
    panel->graphicQualityLabel =
        quality->Object().GetComponentInChildren<platform::TextLabel>(true)->HandleOf<platform::TextLabel>();
    Switch(scenes, lobbyOnly, panel, "Push", "推播通知", {100, 80}, "SwitchPushSetting", panel->PushOpenGO,
           panel->PushCloseGO);
    W::Label(scenes, lobbyOnly, "PublicIDCaption", 3, 28, {-300, -270}, "玩家編號");
    panel->publicIDLabel =
        W::Label(scenes, lobbyOnly, "PublicID", 3, 28, {0, -270})->HandleOf<platform::TextLabel>();
    W::Button(scenes, lobbyOnly, "CopyPublicID", "複製", 2, {300, -270}, {120, 56}, panel, "CopyPublicID");
    W::Label(scenes, lobbyOnly, "TransferIDCaption", 3, 28, {-300, -340}, "繼承碼");
    panel->transferIDLabel =
        W::Label(scenes, lobbyOnly, "TransferID", 3, 28, {0, -340})->HandleOf<platform::TextLabel>();
    W::Button(scenes, lobbyOnly, "CopyTransferID", "複製", 2, {300, -340}, {120, 56}, panel,
              "CopyTransferID");
    W::Button(scenes, lobbyOnly, "ChangeName", "改名", 2, {-300, -430}, {160, 56}, panel, "ChangeName");
    W::Button(scenes, lobbyOnly, "CustomerPage", "客服", 2, {-100, -430}, {160, 56}, panel,
              "OpenCustomerPage");
    W::Button(scenes, lobbyOnly, "GoToTitle", "回標題", 2, {100, -430}, {160, 56}, panel, "GoToTitle");

    // The four display switches hang on the main object, not on the lobby part, so they can be
    // used in both places.
    Switch(scenes, main, panel, "ShowEnemyName", "敵方名稱", {100, 10}, "SwitchShowEnemyName",
           panel->ShowEnemyNameOpenGO, panel->ShowEnemyNameCloseGO);
    Switch(scenes, main, panel, "ShowEnemyHP", "敵方血條", {100, -60}, "SwitchShowEnemyHP",
           panel->ShowEnemyHPOpenGO, panel->ShowEnemyHPCloseGO);
    Switch(scenes, main, panel, "ShowAllyName", "隊友名稱", {100, -130}, "SwitchShowAllyName",
           panel->ShowAllyNameOpenGO, panel->ShowAllyNameCloseGO);
    Switch(scenes, main, panel, "ShowAllyHP", "友方血條", {100, -200}, "SwitchShowAllyHP",
           panel->ShowAllyHPOpenGO, panel->ShowAllyHPCloseGO);

    // Takes the same position as the lobby's title button. They do not collide, because
    // OpenInArena hides the lobby part when it shows this one.
    platform::PushButton* back = W::Button(scenes, main, "GoBackToLobby", "離開戰鬥", 2, {100, -430}, {200, 56},
                                         panel, "GoBackToLobby");
    back->Object().SetActive(false);
    panel->OpenInArenaGOList.push_back(back->Object().GetHandle());
    W::Button(scenes, main, "CloseButton", "關閉", 2, {0, -520}, {200, 56}, panel, "Close");
    // Stays hidden until OpenInLobby or OpenInArena is called.
    screen->SetActive(false);
    return panel;
}
