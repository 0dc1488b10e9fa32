/*
 * Runs the lobby scene from entry to play: it refreshes the account data, then starts music, chat,
 * the relay connection and the avatar, and afterwards opens windows on request. Entry has two
 * stages: enabling the object sends the data request, and the setup that depends on that data
 * waits for the reply. Windows are cloned from UI templates and most are remembered through
 * handles, so later requests reuse the same object. The current lobby and the first-time flag live
 * in engine-wide state rather than in the object, which lets the flag carry over from one lobby
 * scene to the next.
 */
#include "game/lobby/LobbyMode.h"

#include <utility>

#include "game/data/assets/FileManager.h"
#include "game/data/player/ClientData.h"
#include "game/device/WebViewPage.h"
#include "game/lobby/story/EventMode.h"
#include "game/screens/chat/ChatManager.h"
#include "game/screens/sns/SNSPanel.h"
#include "game/screens/equipment/BackpackPanel.h"
#include "game/screens/equipment/ArmorInformation.h"
#include "game/screens/equipment/CardInformation.h"
#include "game/screens/equipment/WeaponInformation.h"
#include "game/screens/quest/QuestInformation.h"
#include "game/screens/quest/QuestOverview.h"
#include "game/services/SystemSFX.h"
#include "game/services/ui/LoadingPanel.h"
#include "game/realtime/RelayManager.h"
#include "game/server/ServerAPI.h"
#include "game/server/api/CollectionName.h"
#include "game/services/Caption.h"
#include "game/services/CoroutineHub.h"
#include "game/services/MiscUtilities.h"
#include "game/services/MusicManager.h"
#include "game/data/tables/ConfigStringData.h"
#include "game/lobby/LobbyModeWindows.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/services/ui/SceneMessageBoxes.h"
#include "game/services/ui/UITemplates.h"
#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/WidgetPanel.h"
#include "platform/ui/WidgetRoot.h"
#include "platform/ui/ValueBar.h"
#include "platform/ui/TextLines.h"

namespace {

struct LobbyModeState {
    bool isFirstTime = false;
    // The registration is never cleared; the getter asks whether the object still lives.
    platform::Handle<LobbyMode> instance;
};

LobbyModeState& State() {
    return platform::Engine::Require().Single<LobbyModeState>();
}

}  // namespace

// Returned by reference so that callers can set the flag as well as read it. While it is true,
// enabling the lobby requests the full set of collections.
bool& LobbyMode::isFirstTime() {
    return State().isFirstTime;
}

// Returns null both when no lobby has been registered and when the registered one is already
// marked destroyed, so callers must check the result.
LobbyMode* LobbyMode::instance() {
    LobbyMode* lobby = State().instance.Get();
    if (!lobby || lobby->Object().IsDestroyed()) return nullptr;
    return lobby;
}

// A lobby woken later overwrites the earlier registration, so instance() follows the newest one.
// Old chat lines are cleared here, before any new message can be added through this lobby.
void LobbyMode::WhenWoken() {
    State().instance = HandleOf<LobbyMode>();
    SceneMessageBoxes::Register(SceneMessageBoxes::Scene::Room, *this);
    if (platform::TextLines* lines = chatTextList.Get()) lines->Clear();
}

void LobbyMode::WhenEnabled() {
    ClientData& data = ClientData::instance();
    if (!data.LocalDataCache) {
        // No account on this device: back to the title, and no refresh.
        CoroutineHub::GetInstance()->RunTask(MiscUtilities::GoTitleScene());
        return;
    }
    // The list is rebuilt on each enable. On a first visit it starts with the eight collections
    // below; otherwise it starts empty and holds only what the merge adds.
    collectionList.clear();
    if (isFirstTime())
        collectionList = {APIData::CollectionName::USER_DATA, APIData::CollectionName::CURRENCY,
                          APIData::CollectionName::ITEM,      APIData::CollectionName::CARD,
                          APIData::CollectionName::ARMOR,     APIData::CollectionName::WEAPON,
                          APIData::CollectionName::SKILL,     APIData::CollectionName::SUIT_SET};
    MiscUtilities::MergeUserDataAdditionUpdateList(collectionList);
    if (MsgBoxPanel* box = msgBoxPanel.Get()) box->Show("", Caption::Get("Loading"));
    // The reply may arrive after the lobby has gone, so the callback holds a handle instead of
    // `this` and does nothing if the handle no longer resolves.
    platform::Handle<LobbyMode> self = HandleOf<LobbyMode>();
    ServerAPI::GetUserData(collectionList, true, [self] {
        if (LobbyMode* lobby = self.Get()) lobby->GetUserDataCallback();
    });
    OpenBannerPanel();
}

// Second stage of entry, run from the GetUserData callback. Work that reads account data belongs
// here rather than in WhenEnabled, where the reply has not yet been handled.
void LobbyMode::GetUserDataCallback() {
    ClientData& data = ClientData::instance();
    OpenUserDefaultPanel();
    MusicManager::setLoop(true);
    // The setting is a percentage and the player takes a fraction, so a stored 50 becomes 0.5.
    MusicManager::setVolume(static_cast<float>(data.SystemSetting().Volumn_Background) / 100.0f, 0);
    // The track is looked up by scene: an active scene named "Room" would use the config key
    // "BGM_Room". Adding a lobby scene therefore needs a matching config entry.
    const std::string music = ConfigStringData::GetInstance().GetConfig("BGM_" + platform::Scenes().ActiveSceneName());
    MusicManager::play(platform::AudioClipPtr(FileManager::LoadBGM(music)), 0, 0);
    ChatManager::GetInstance()->Init();
    // The relay manager closes the "Loading" notice once it is in the default lobby.
    if (RelayManager* relay = RelayManager::EnsureInstance()) relay->Init();
    CreateAvatar();
    // The user record may be absent and the name may be empty; in both cases the log line falls
    // back to the UID.
    const std::string name = data.userdata ? data.userdata->name : "";
    platform::Log::Info("Room ready for " + (name.empty() ? data.UID : name));
}

void LobbyMode::AddChat(const std::string& message) {
    if (platform::TextLines* lines = chatTextList.Get()) lines->Add(message);
}

void LobbyMode::AddChat(const std::vector<std::string>& messages) {
    for (const auto& message : messages)
        AddChat(message);
}

// Each link from the panel to the list to the tool box may be unset. A missing link turns the rest
// of the chain null, and the call then does nothing.
void LobbyMode::CloseSNSPanelToolBox() {
    SNSPanel* panel = snsPanel.Get();
    SNSFriendList* list = panel ? panel->friendList.Get() : nullptr;
    if (SNSFriendToolBox* toolBox = list ? list->friendToolBox.Get() : nullptr) toolBox->Close();
}

// The pending list is itself an SNSFriendList, held by the main friend list, so closing it leaves
// the main list as it is.
void LobbyMode::CloseSNSPanelToBeConfirm() {
    SNSPanel* panel = snsPanel.Get();
    SNSFriendList* list = panel ? panel->friendList.Get() : nullptr;
    if (SNSFriendList* pending = list ? list->toBeConfirmPanel.Get() : nullptr) pending->Close();
}

bool LobbyMode::IsEventExist() const {
    return CurrentEventMode() != nullptr;
}

EventMode* LobbyMode::CurrentEventMode() const {
    return eventMode_.Get();
}

// Plays the named story with the lobby UI hidden, creating the window on first use. The window is
// secured before CloseUI, so a failure returns with the lobby still visible; CloseCB is not called
// in that case.
void LobbyMode::OpenEventMode(const std::string& name, std::function<void()> CloseCB) {
    EventMode* window = eventMode_.Get();
    if (!window) {
        FileManager::TemplatePtr made = FileManager::LoadUI(kEventModeTemplate);
        if (!made) {
            platform::Log::Warning("The story window cannot be made: no UI template \"" +
                                   std::string(kEventModeTemplate) + "\"");
            return;
        }
        platform::SceneObject* parent = uiRoot.Get() ? uiRoot.Get() : &Object();
        platform::SceneObject* object = platform::Scenes().CloneObjectAsChild(*parent, *made);
        window = object->GetComponent<EventMode>();
        if (!window) {
            platform::Log::Warning("The story window cannot be made: the UI template \"" +
                                   std::string(kEventModeTemplate) + "\" holds no story window");
            // The clone is removed and no handle is stored, so a failed attempt leaves nothing in
            // the scene and the next call starts afresh.
            platform::Scenes().Destroy(object);
            return;
        }
        eventMode_ = window->HandleOf<EventMode>();
    }
    CloseUI();
    platform::Handle<LobbyMode> self = HandleOf<LobbyMode>();
    // CloseCB runs before the lobby UI returns. The handle is resolved only after it, because
    // CloseCB may itself lead to the lobby being destroyed.
    window->Play(name, [self, CloseCB = std::move(CloseCB)] {
        if (CloseCB) CloseCB();
        if (LobbyMode* lobby = self.Get()) lobby->OpenUI();
    });
}

// The flag is set before the scene change starts, so the lobby that is enabled next reloads every
// collection in the first-time list.
void LobbyMode::ResetLobbyStatus() {
    isFirstTime() = true;
    CoroutineHub::GetInstance()->RunTask(MiscUtilities::GoLobbyScene());
}

void LobbyMode::OpenUI() {
    if (platform::SceneObject* ui = UIRootUI.Get()) ui->SetActive(true);
    if (platform::WidgetPanel* top = UIRootTopPanel.Get()) top->SetAlpha(1);
}

// The top panel is hidden through its alpha and stays active, unlike the main UI object, which is
// deactivated. OpenUI must undo both in the same way.
void LobbyMode::CloseUI() {
    if (platform::SceneObject* ui = UIRootUI.Get()) ui->SetActive(false);
    if (platform::WidgetPanel* top = UIRootTopPanel.Get()) top->SetAlpha(0);
}

void LobbyMode::OpenQuestOverviewPanel() {
    SystemSFX::GetInstance()->Play("SFX/se_click");
    // The preview box is closed only when the overview was obtained; otherwise the screen stays as
    // it was.
    if (QuestOverview* overview = UIWindow(questOverviewPanel, "QuestOverview", OpenUITopTransform)) {
        overview->Open([](platform::SceneObject&) {});
        ClosePreviewBox();
    }
}

// Prepares the backpack ahead of use and leaves it closed. Repeated calls are harmless because an
// existing panel ends the method at once. If the template carries no BackpackPanel component, one
// is added to the clone.
void LobbyMode::CreateBackpackPanel() {
    if (backpackPanel) return;
    FileManager::TemplatePtr made = FileManager::LoadUI("BackpackPanel");
    if (!made) return;
    platform::SceneObject* parent = windowLayer.Get() ? windowLayer.Get() : &Object();
    platform::SceneObject* object = platform::Scenes().CloneObjectAsChild(*parent, *made);
    BackpackPanel* panel = object->GetComponent<BackpackPanel>();
    if (!panel) panel = object->AddComponent<BackpackPanel>();
    panel->Close();
    backpackPanel = panel->HandleOf<BackpackPanel>();
}

// Shared by the weapon, armor and card openers: returns the kept window, or clones one and stores
// its handle in `kept`. The click sounds before the lookup, so it is heard even when null is
// returned. `kept` is written only on success, so a later call tries again.
template <typename T>
T* LobbyMode::InformationWindow(platform::Handle<T>& kept, const char* templateName) {
    SystemSFX::GetInstance()->Play("SFX/se_click");
    if (T* window = kept.Get()) return window;
    FileManager::TemplatePtr made = FileManager::LoadUI(templateName);
    if (!made) return nullptr;
    platform::SceneObject* parent = windowLayer.Get() ? windowLayer.Get() : &Object();
    platform::SceneObject* object = platform::Scenes().CloneObjectAsChild(*parent, *made);
    T* window = object->GetComponent<T>();
    if (!window) return nullptr;
    kept = window->template HandleOf<T>();
    return window;
}

// Looks the weapon up by UID, while the overload below takes the record itself. Both share one
// handle, so they reuse a single window. If no window can be made, closeCallback is never called;
// the armor and card pairs work alike.
void LobbyMode::OpenWeaponInformation(const std::string& weaponUID, bool controllable,
                                      std::function<void(WeaponInformation*)> closeCallback) {
    if (auto* window = InformationWindow(weaponInformation_, "WeaponInformation"))
        window->Open(weaponUID, controllable, std::move(closeCallback));
}

void LobbyMode::OpenWeaponInformation(const ClientDataRecords::Weapon& weaponData, bool controllable,
                                      std::function<void(WeaponInformation*)> closeCallback) {
    if (auto* window = InformationWindow(weaponInformation_, "WeaponInformation"))
        window->Open(weaponData, controllable, std::move(closeCallback));
}

void LobbyMode::OpenArmorInformation(const std::string& armorUID, bool controllable,
                                     std::function<void(ArmorInformation*)> closeCallback) {
    if (auto* window = InformationWindow(armorInformation_, "ArmorInformation"))
        window->Open(armorUID, controllable, std::move(closeCallback));
}

void LobbyMode::OpenArmorInformation(const ClientDataRecords::Armor& armorData, bool controllable,
                                     std::function<void(ArmorInformation*)> closeCallback) {
    if (auto* window = InformationWindow(armorInformation_, "ArmorInformation"))
        window->Open(armorData, controllable, std::move(closeCallback));
}

void LobbyMode::OpenCardInformation(const std::string& cardUID, bool controllable,
                                    std::function<void(CardInformation*)> closeCallback) {
    if (auto* window = InformationWindow(cardInformation_, "CardInformation"))
        window->Open(cardUID, controllable, std::move(closeCallback));
}

void LobbyMode::OpenCardInformation(const ClientDataRecords::Card& cardData, bool controllable,
                                    std::function<void(CardInformation*)> closeCallback) {
    if (auto* window = InformationWindow(cardInformation_, "CardInformation"))
        window->Open(cardData, controllable, std::move(closeCallback));
}
