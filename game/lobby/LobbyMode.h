#pragma once
// The router of the player's room "5_MyRoom". When its component is enabled it asks the game server for
// the player data (again after every re-enabling) and opens the banner window; once the data is in it
// opens the top bar, plays the room's music, starts the chat service and the realtime connection (whose
// lobby join closes the "Loading" notice) and rebuilds the preview avatar. It moves the player to the
// headquarters ("8_Lobby", loaded over the room) and back, and opens every window of the room: each is
// made once, from a scene template the room holds or a UI template of the pack "ui", in one of its three
// window groups, and reused. The story window is the exception: one per story, gone when it closes.
// What the screens take from it: the two message boxes, the busy overlay, the web page, the preview and
// the windows it keeps. "Volumn" and similar spellings of the settings are kept on purpose.
//
//   LobbyMode::instance()->loadingPanel->Open();
//   LobbyMode::instance()->OpenWeaponInformation(uuid, true, [](WeaponInformation*) { ... });
//   LobbyMode::instance()->OpenEventMode("story_01", [] { ... });
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/data/player/ClientDataRecords.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/Task.h"

namespace platform {
class Scene;
class SceneObject;
class TextLabel;
class WidgetPanel;
class TextLines;
}  // namespace platform

class ServerResponseObject;

class ArmorInformation;
class BackpackPanel;
class BannerPanel;
class CardInformation;
class EventMode;
class GachaPanel;
class GiftPanel;
class LoadingPanel;
class ModelViewer;
class MsgBoxPanel;
class SNSFriendToolBox;
class SNSPanel;
class ShopPanel;
class SocialView;
class SystemPanel;
class TaskPanel;
class TransformStuffs;
class QuestInformation;
class QuestJoinRoomInputBox;
class QuestOverview;
class UserDefaultPanel;
class WeaponInformation;
class WebViewPage;

class LobbyMode : public platform::Component {
public:
    static constexpr const char* kEventModeTemplate = "EventMode";
    static constexpr const char* kRoomScene = "5_MyRoom";
    static constexpr const char* kLobbyScene = "8_Lobby";
    static constexpr const char* kRoomBackground = "999";
    // The switch caption in the room, and in the headquarters.
    static constexpr const char* kToHeadquarters = "去總部";
    static constexpr const char* kBackToRoom = "回房間";
    // Leaves a window's own panel depth.
    static constexpr int kKeepDepth = -5566;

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
    // Where the windows that the router opens go, over the room's interface: the group of top windows
    // (OpenUITopTransform), under the name the screens' tests use.
    platform::Handle<platform::SceneObject> windowLayer;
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
    // What the last refresh asked for.
    std::vector<std::string> collectionList;

    // --- The room's interface, set where the scene is built
    // The top interface's panel: transparent while a story plays.
    platform::Handle<platform::WidgetPanel> UIRootTopPanel;
    // The three window groups: the default one (banner window and top bar), ordinary windows, and top
    // windows drawn above the ordinary ones.
    platform::Handle<platform::SceneObject> DefaultUIGO;
    platform::Handle<platform::SceneObject> OpenUITransform;
    platform::Handle<platform::SceneObject> OpenUITopTransform;
    // The templates of the windows the room builds with its scene: the settings window and the top bar.
    std::shared_ptr<platform::SceneObject> systemPanelTemplate;
    std::shared_ptr<platform::SceneObject> userDefaultPanelTemplate;
    // The preview box, and the 3D preview of the player's avatar in it.
    platform::Handle<platform::SceneObject> previewBoxGO;
    platform::Handle<ModelViewer> modelViewer;
    // The caption of the room/headquarters switch.
    platform::Handle<platform::TextLabel> switchPositionSprite;
    // Hidden on the way to the headquarters (element 0 becomes the room background at start), and shown
    // once the headquarters are loaded.
    std::vector<platform::Handle<platform::SceneObject>> NeedCloseToLobby;
    std::vector<platform::Handle<platform::SceneObject>> NeedOpenAfterToLobby;
    // The lobby chat lines.
    platform::Handle<platform::TextLines> chatTextList;
    // The stage of the debug buttons: area text and id text.
    platform::Handle<platform::TextLabel> stageGroup;
    platform::Handle<platform::TextLabel> stageID;

    // True in the private room, false in the headquarters.
    bool isMyRoom = true;

    // --- The windows the router keeps; each empty until first opened
    platform::Handle<SystemPanel> systemPanel;
    platform::Handle<SocialView> socialView;
    platform::Handle<GiftPanel> giftPanel;
    platform::Handle<TaskPanel> taskPanel;
    platform::Handle<ShopPanel> shopPanel;
    platform::Handle<TransformStuffs> transformStuffsPanel;
    platform::Handle<BannerPanel> bannerPanel;
    platform::Handle<UserDefaultPanel> userDefaultPanel;
    platform::Handle<GachaPanel> gachaPanel;
    platform::Handle<SNSFriendToolBox> friendToolBox;
    platform::Handle<QuestOverview> questOverviewPanel;

    // The room: the UI root with the interface and its three window groups, the message boxes, the busy
    // overlay, the web page and the preview, the scene templates, and the object "LobbyMode" with this
    // router.
    static void BuildScene(platform::Scene& scene);
    static void DeclareOperations(platform::OperationTable& ops);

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
    // The refresh succeeded: the top bar, the music, the chat service, the realtime connection and the
    // preview avatar, in this order.
    void GetUserDataCallback();

    // The room's chat box (chatTextList, under the name the chat tests use) and the friends window, when
    // the room has them.
    platform::Handle<platform::TextLines> chatBox;
    platform::Handle<SNSPanel> snsPanel;
    // Lines of the chat box; colour markup shows as colour.
    void AddChat(const std::string& message);
    void AddChat(const std::vector<std::string>& messages);
    // Close the friends window's tool box and its pending-requests list, when there are.
    void CloseSNSPanelToolBox();
    void CloseSNSPanelToBeConfirm();
    // The story window, or null.
    EventMode* CurrentEventMode() const;

    // --- Start and player data
    // Rebuilds the preview avatar from the player's avatar map in the place of the current one.
    void CreateAvatar();
    // The room/headquarters switch.
    void SwitchPosition();
    // The way to the headquarters, on the persistent task host.
    platform::Task GoLobby();
    // Keeps the friend list of a good reply; anything else leaves the previous list.
    void GetFriendListCallback(std::shared_ptr<ServerResponseObject> response);
    // The debug buttons: a stage of the two labels alone offline, online, or a player-versus-player room.
    void SinglePlayGame();
    void MultiPlayGame();
    void PVPGame();
    void CloseDefaultUI();
    void OpenOpenUI();
    void CloseOpenUI();
    void OpenOpenUITop();
    void CloseOpenUITop();

    // --- Windows: the click first where the room's buttons open them
    void OpenSystemPanel();
    // The busy overlay, then the equipment scene over the room.
    void OpenEquipmentPanel();
    void OpenChat();
    void OpenSocialPanel();
    void OpenGiftPanel();
    void OpenTaskPanel();
    void OpenAnnouncementPage();
    void OpenShopPanel();
    void OpenBackpackPanel();
    void OpenTransformStuffsPanel();
    void OpenGachaPanel();
    void OpenSNSPanel();
    // Asks the server for the player and opens the tool box for it under a "Loading" notice.
    void OpenFriendToolBoxPanel(const std::string& playerUID);
    // The completion: the tool box for the first player the reply listed; the notice closes either way.
    void OpenFriendToolBoxPanel();
    void OpenBannerPanel();
    void OpenUserDefaultPanel();
    // The room-name prompt; a name typed joins that battle room.
    void OpenJoinRoomPanel();
    void OpenRandomBattlePanel();
    void OpenPVPPanel();
    // Shows the preview box, or hides it when it is shown.
    void OpenPreviewBox();
    void ClosePreviewBox();
    // Make the window once under its group, closed.
    void CreateShopPanel();

protected:
    void WhenWoken() override;
    void WhenEnabled() override;
    void Start() override;

private:
    // The window's component from a copy of the template made once under the window layer; null without
    // the template.
    template <typename T>
    T* InformationWindow(platform::Handle<T>& kept, const char* templateName);
    // The kept window, or one made from the UI template under the group (the router's object without
    // one); null when the template or its component is missing.
    template <typename T>
    T* UIWindow(platform::Handle<T>& kept, const char* templateName, platform::Handle<platform::SceneObject>& group);
    // The kept window, or one made from the scene template under the group at a reset placement.
    template <typename T>
    T* SceneWindow(platform::Handle<T>& kept, const std::shared_ptr<platform::SceneObject>& sceneTemplate,
                   platform::Handle<platform::SceneObject>& group);

    platform::Handle<EventMode> eventMode_;
    platform::Handle<WeaponInformation> weaponInformation_;
    platform::Handle<ArmorInformation> armorInformation_;
    platform::Handle<CardInformation> cardInformation_;
};
