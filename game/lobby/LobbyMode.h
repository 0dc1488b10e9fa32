#pragma once
// The router of the player's room "5_MyRoom". For now the room is a placeholder: it holds the router with
// its message box, asks for the player data when it opens, names the player once the data is in and then connects to the
// realtime service. What
// the start-up scenes and the player-data operations need of it is here: the class-wide first-start flag,
// the instance, the message box, the story window and the reset. What the screens take from it: the two
// message boxes and the busy overlay, the backpack, the detail windows of weapons, armour and cards
// (made once from their UI templates under the top window layer) and the default UI group.
//
//   LobbyMode::instance()->loadingPanel->Open();
//   LobbyMode::instance()->OpenWeaponInformation(uuid, true, [](WeaponInformation*) { ... });
#include <functional>
#include <string>
#include <vector>

#include "game/data/player/ClientDataRecords.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace platform {
class Scene;
class SceneObject;
class UILabel;
class UITextList;
}  // namespace platform

class ArmorInformation;
class BackpackPanel;
class CardInformation;
class EventMode;
class LoadingPanel;
class MsgBoxPanel;
class SNSPanel;
class QuestInformation;
class QuestJoinRoomInputBox;
class QuestOverview;
class WeaponInformation;
class WebViewPage;

class LobbyMode : public platform::Component {
public:
    static constexpr const char* kEventModeTemplate = "EventMode";

    // Class-wide, in the current engine; false at start. True tells the room's next start to ask the
    // server for the whole player data before anything else. Nothing sets it back.
    static bool& isFirstTime();
    static bool GetIsFirstTime() { return isFirstTime(); }
    // The router registered when its object woke; null once that object is destroyed.
    static LobbyMode* instance();

    // Open exactly while its object is active.
    platform::Handle<MsgBoxPanel> msgBoxPanel;
    // The second box, for result summaries and questions over another box.
    platform::Handle<MsgBoxPanel> fixedMsgBoxPanel;
    platform::Handle<LoadingPanel> loadingPanel;
    // Made by CreateBackpackPanel.
    platform::Handle<BackpackPanel> backpackPanel;
    // Where the windows that the router opens go, over the room's interface.
    platform::Handle<platform::SceneObject> windowLayer;
    // The room's default UI group.
    platform::Handle<platform::SceneObject> defaultUI;
    // The stage information panel and the join-by-name dialog, made hidden from their UI templates with
    // the room when the templates are there.
    platform::Handle<QuestInformation> questInformation;
    platform::Handle<QuestJoinRoomInputBox> questJoinRoomInputBox;
    // The room's interface, hidden while a story plays.
    platform::Handle<platform::SceneObject> UIRootUI;
    // Where the story window goes.
    platform::Handle<platform::SceneObject> uiRoot;
    // The room's web page, in which screens open web addresses.
    platform::Handle<WebViewPage> webViewRoot;
    // Shows the player's name once the data is in.
    platform::Handle<platform::UILabel> playerLabel;
    // What the last refresh asked for.
    std::vector<std::string> collectionList;

    // The placeholder room: the UI root with the interface, the label, the web page and the message box,
    // and the object "LobbyMode" with this router.
    static void BuildScene(platform::Scene& scene);

    // True while the room holds a story window (also one that is closing).
    bool IsEventExist() const;
    // Makes the story window from the UI template "EventMode" when there is none (nothing at all when the
    // template cannot be loaded: `CloseCB` then never runs), hides the room's interface and plays `name`.
    // When the window closes, `CloseCB` runs (when given) and the interface comes back.
    void OpenEventMode(const std::string& name, std::function<void()> CloseCB);
    // Marks the next room start as a first start and reloads the room on the persistent task host.
    void ResetLobbyStatus();
    void OpenUI();
    void CloseUI();
    void OpenDefaultUI();
    // Plays the click, makes the quest window once from "QuestOverview" under the UI root and opens it.
    void OpenQuestOverviewPanel();
    // Makes the backpack from the UI template "BackpackPanel", closed, when there is none yet.
    void CreateBackpackPanel();
    // Play the click, make the window once from its UI template and open it; the close callback (may be
    // none) is called with the window when it closes. Nothing opens without the template.
    void OpenWeaponInformation(const std::string& weaponUID, bool controllable,
                               std::function<void(WeaponInformation*)> closeCallback);
    void OpenWeaponInformation(const ClientDataRecords::Weapon& weaponData, bool controllable,
                               std::function<void(WeaponInformation*)> closeCallback);
    void OpenArmorInformation(const std::string& armorUID, bool controllable,
                              std::function<void(ArmorInformation*)> closeCallback);
    void OpenArmorInformation(const ClientDataRecords::Armor& armorData, bool controllable,
                              std::function<void(ArmorInformation*)> closeCallback);
    void OpenCardInformation(const std::string& cardUID, bool controllable,
                             std::function<void(CardInformation*)> closeCallback);
    void OpenCardInformation(const ClientDataRecords::Card& cardData, bool controllable,
                             std::function<void(CardInformation*)> closeCallback);
    // The refresh succeeded.
    void GetUserDataCallback();

    // The room's chat box and the friends window, when the room has them.
    platform::Handle<platform::UITextList> chatBox;
    platform::Handle<SNSPanel> snsPanel;
    // Lines of the chat box; colour markup shows as colour.
    void AddChat(const std::string& message);
    void AddChat(const std::vector<std::string>& messages);
    // Plays the click, makes the friends window once from the UI template "SNSPanel" under the window
    // layer and opens it.
    void OpenSNSPanel();
    // Close the friends window's tool box and its pending-requests list, when there are.
    void CloseSNSPanelToolBox();
    void CloseSNSPanelToBeConfirm();
    // The story window, or null.
    EventMode* CurrentEventMode() const;

protected:
    void Awake() override;
    void OnEnable() override;

private:
    // The window's component from a copy of the template made once under the window layer; null without
    // the template.
    template <typename T>
    T* InformationWindow(platform::Handle<T>& kept, const char* templateName);

    platform::Handle<EventMode> eventMode_;
    platform::Handle<WeaponInformation> weaponInformation_;
    platform::Handle<ArmorInformation> armorInformation_;
    platform::Handle<CardInformation> cardInformation_;
    platform::Handle<QuestOverview> questOverview_;
};
