// The room router's windows: each opener with its click, its source, its group and its arguments. Kept
// windows are made once and reused; the story window is made per story (LobbyMode.cpp).
#include <string>
#include <utility>
#include <vector>

#include "game/data/player/ClientData.h"
#include "game/data/player/SystemPanel.h"
#include "game/data/tables/ConfigStringData.h"
#include "game/device/WebViewPage.h"
#include "game/lobby/LobbyMode.h"
#include "game/lobby/LobbyModeWindows.h"
#include "game/lobby/social/SocialView.h"
#include "game/lobby/UserDefaultPanel.h"
#include "game/realtime/RelayManager.h"
#include "game/screens/banner/BannerPanel.h"
#include "game/screens/chat/ChatManager.h"
#include "game/screens/equipment/BackpackPanel.h"
#include "game/screens/equipment/TransformStuffs.h"
#include "game/screens/gacha/GachaPanel.h"
#include "game/screens/gift/GiftPanel.h"
#include "game/screens/shop/ShopPanel.h"
#include "game/screens/sns/SNSPanel.h"
#include "game/screens/status/EditMode.h"
#include "game/screens/task/TaskPanel.h"
#include "game/server/ServerAPI.h"
#include "game/services/Caption.h"
#include "game/services/CoroutineHub.h"
#include "game/services/MiscUtilities.h"
#include "game/services/SystemSFX.h"
#include "game/services/ui/LoadingPanel.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/services/ui/UIUtility.h"
#include "platform/ui/TextInput.h"

namespace {

constexpr const char* kClick = "SFX/se_click";
// The prompt takes this as its length limit, so a typed name of more than eight characters never
// reaches JoinRoom.
constexpr int kRoomNameLimit = 8;

// The openers call this before they look for their window, so a press is heard even when the
// template is missing and nothing opens.
void Click() {
    SystemSFX::GetInstance()->Play(kClick);
}

// A close callback that does nothing.
void Ignore(platform::SceneObject&) {}

}  // namespace

// The buttons of BuildScene find their methods by these strings, so renaming an entry means
// changing the button too. The last six entries, which show and hide the window groups, are not
// used by the room's own buttons.
void LobbyMode::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("SwitchPosition", &LobbyMode::SwitchPosition);
    ops.Add("SinglePlayGame", &LobbyMode::SinglePlayGame);
    ops.Add("MultiPlayGame", &LobbyMode::MultiPlayGame);
    ops.Add("PVPGame", &LobbyMode::PVPGame);
    ops.Add("OpenSystemPanel", &LobbyMode::OpenSystemPanel);
    ops.Add("OpenEquipmentPanel", &LobbyMode::OpenEquipmentPanel);
    ops.Add("OpenChat", &LobbyMode::OpenChat);
    ops.Add("OpenSocialPanel", &LobbyMode::OpenSocialPanel);
    ops.Add("OpenGiftPanel", &LobbyMode::OpenGiftPanel);
    ops.Add("OpenTaskPanel", &LobbyMode::OpenTaskPanel);
    ops.Add("OpenAnnouncementPage", &LobbyMode::OpenAnnouncementPage);
    ops.Add("OpenShopPanel", &LobbyMode::OpenShopPanel);
    ops.Add("OpenBackpackPanel", &LobbyMode::OpenBackpackPanel);
    ops.Add("OpenTransformStuffsPanel", &LobbyMode::OpenTransformStuffsPanel);
    ops.Add("OpenQuestOverviewPanel", &LobbyMode::OpenQuestOverviewPanel);
    ops.Add("OpenGachaPanel", &LobbyMode::OpenGachaPanel);
    ops.Add("OpenSNSPanel", &LobbyMode::OpenSNSPanel);
    ops.Add("OpenJoinRoomPanel", &LobbyMode::OpenJoinRoomPanel);
    ops.Add("OpenRandomBattlePanel", &LobbyMode::OpenRandomBattlePanel);
    ops.Add("OpenPVPPanel", &LobbyMode::OpenPVPPanel);
    ops.Add("OpenPreviewBox", &LobbyMode::OpenPreviewBox);
    ops.Add("OpenDefaultUI", &LobbyMode::OpenDefaultUI);
    ops.Add("CloseDefaultUI", &LobbyMode::CloseDefaultUI);
    ops.Add("OpenOpenUI", &LobbyMode::OpenOpenUI);
    ops.Add("CloseOpenUI", &LobbyMode::CloseOpenUI);
    ops.Add("OpenOpenUITop", &LobbyMode::OpenOpenUITop);
    ops.Add("CloseOpenUITop", &LobbyMode::CloseOpenUITop);
}

void LobbyMode::OpenSystemPanel() {
    Click();
    // The first press makes the window from the settings template and keeps it in systemPanel;
    // later presses open that same window again.
    if (SystemPanel* window = SceneWindow(systemPanel, systemPanelTemplate, OpenUITransform)) window->OpenInLobby();
}

void LobbyMode::OpenEquipmentPanel() {
    Click();
    // The scene lowers the overlay when it starts, which a scene already up does not do again.
    if (EditMode::GetInstance()) return;
    // The overlay goes up before the load is started, so the player cannot press other buttons in
    // between.
    if (LoadingPanel* busy = loadingPanel.Get()) busy->Open();
    // The hub runs the load instead of the router, and this method returns at once without waiting
    // for the scene.
    CoroutineHub::GetInstance()->RunTask(
        MiscUtilities::OpenEquipmentScene(false, std::nullopt, MiscUtilities::kEQOwnFromRoom));
}

void LobbyMode::OpenChat() {
    Click();
    ChatManager::GetInstance()->Show();
}

void LobbyMode::OpenSocialPanel() {
    Click();
    // UIWindow gives null when the template or its component is missing, so the press then ends
    // after the click. The other openers built on it follow the same pattern.
    if (SocialView* view = UIWindow(socialView, "SocialPanel", OpenUITransform)) view->Open();
}

void LobbyMode::OpenGiftPanel() {
    Click();
    if (GiftPanel* window = UIWindow(giftPanel, "GiftPanel", OpenUITransform)) window->Open();
}

void LobbyMode::OpenTaskPanel() {
    Click();
    // No close callback is given, and kKeepDepth is a marker and not a real depth: it tells the
    // window to keep the depth of its own panel.
    if (TaskPanel* window = UIWindow(taskPanel, "TaskPanel", OpenUITransform))
        window->Open(nullptr, kKeepDepth);
}

void LobbyMode::OpenAnnouncementPage() {
    Click();
    // An empty address is refused by the page with its own log line.
    if (WebViewPage* page = webViewRoot.Get())
        page->OpenWebview(ConfigStringData::GetInstance().GetConfig("announcementPageURL"), nullptr);
}

void LobbyMode::CreateShopPanel() {
    // Without this test a second call would close a shop that is already open, because UIWindow
    // returns the kept window as well as a new one.
    if (shopPanel) return;
    if (ShopPanel* window = UIWindow(shopPanel, "Shop Panel", OpenUITransform)) window->Close();
}

void LobbyMode::OpenShopPanel() {
    Click();
    CreateShopPanel();
    // The handle is read again because CreateShopPanel returns nothing; it is empty when the
    // window could not be made.
    if (ShopPanel* window = shopPanel.Get()) window->Open(Ignore);
}

void LobbyMode::OpenBackpackPanel() {
    Click();
    CreateBackpackPanel();
    // As with the shop, creation leaves the window closed and this call shows it, so a screen can
    // have the backpack made early without it appearing.
    if (BackpackPanel* window = backpackPanel.Get()) window->Open(nullptr, kKeepDepth, "");
}

void LobbyMode::OpenTransformStuffsPanel() {
    Click();
    // The top group has depth 10 against 5 for the ordinary one, so this window covers a backpack
    // or shop left open beneath it.
    if (TransformStuffs* window = UIWindow(transformStuffsPanel, "TransformStuffs", OpenUITopTransform))
        window->Open(nullptr);
}

void LobbyMode::OpenGachaPanel() {
    Click();
    if (GachaPanel* window = UIWindow(gachaPanel, "GachaPanel", OpenUITopTransform)) window->Open(Ignore);
}

void LobbyMode::OpenSNSPanel() {
    Click();
    if (SNSPanel* window = UIWindow(snsPanel, "SNSPanel", OpenUITransform)) window->Open(kKeepDepth, Ignore);
}

// The first of two steps: it puts up the notice, prepares the tool box and sends the request. The
// overload without arguments finishes the work when the reply is in.
void LobbyMode::OpenFriendToolBoxPanel(const std::string& playerUID) {
    Click();
    if (MsgBoxPanel* box = msgBoxPanel.Get()) box->Show("", Caption::Get("Loading"));
    // The result is dropped on purpose: the window is kept in friendToolBox, where the completion
    // picks it up.
    UIWindow(friendToolBox, "SNSFriendToolBox", OpenUITransform);
    // The reply may arrive after the room has been reloaded. The handle then gives null and the
    // callback does nothing, where a captured raw pointer would be left dangling.
    platform::Handle<LobbyMode> self = HandleOf<LobbyMode>();
    // A failure replaces the notice with the operation's own error box.
    ServerAPI::GetPlayersUserData(std::vector<std::string>{playerUID}, [self] {
        if (LobbyMode* lobby = self.Get()) lobby->OpenFriendToolBoxPanel();
    });
}

// One uid was requested, so only the first entry is used. The tool box receives a pointer into the
// shared list and not a copy, so the entry must outlive its use there.
void LobbyMode::OpenFriendToolBoxPanel() {
    const auto& others = ClientData::instance().otherUsers;
    if (others && !others->empty())
        if (SNSFriendToolBox* toolBox = friendToolBox.Get())
            toolBox->Open(nullptr, &others->front(), kKeepDepth, nullptr);
    // This stands outside the conditions above, so an empty list or a missing tool box does not
    // leave the notice on screen.
    if (MsgBoxPanel* box = msgBoxPanel.Get()) box->Close();
}

void LobbyMode::OpenBannerPanel() {
    // There is no click here because the router opens this window itself when it is enabled,
    // without a press.
    if (BannerPanel* window = UIWindow(bannerPanel, "BannerPanel", DefaultUIGO)) window->Open();
}

void LobbyMode::OpenUserDefaultPanel() {
    // The bar comes from the template built with the scene, so it does not depend on the UI pack
    // as the banner window does.
    if (UserDefaultPanel* window = SceneWindow(userDefaultPanel, userDefaultPanelTemplate, DefaultUIGO))
        window->Open();
}

void LobbyMode::OpenJoinRoomPanel() {
    if (MsgBoxPanel* box = msgBoxPanel.Get())
        box->Show(
            Caption::Get("QuestJoinRoomTitle"), Caption::Get("QuestJoinRoomMsg"),
            [](const std::string& roomName) {
                // Confirming without a name ends the prompt and joins nothing.
                if (roomName.empty()) return;
                if (RelayManager* relay = RelayManager::GetInstance()) relay->JoinRoom(roomName);
            },
            [](platform::SceneObject&) {}, kRoomNameLimit, platform::TextInput::Validation::Alphanumeric);
    // The prompt answers through its callbacks, so the preview is hidden right away and not after
    // the player has typed a name.
    ClosePreviewBox();
}

void LobbyMode::OpenRandomBattlePanel() {
    // This shows only a notice that the function is not open; no battle is requested.
    if (MsgBoxPanel* box = msgBoxPanel.Get())
        box->Show("系統", Caption::Get("Function_Not_Open"), nullptr, nullptr, Ignore);
    ClosePreviewBox();
}

// Unlike the random battle button, this one leaves the preview box as it is and shows its notice
// without a title.
void LobbyMode::OpenPVPPanel() {
    if (MsgBoxPanel* box = msgBoxPanel.Get()) box->Show("", Caption::Get("Function_Not_Open"), nullptr, nullptr, Ignore);
}

void LobbyMode::OpenPreviewBox() {
    platform::SceneObject* box = previewBoxGO.Get();
    if (!box) return;
    // The test covers the parents too: a box that is switched on under a hidden interface counts
    // as hidden, so the call goes on to show it.
    if (box->ActiveInHierarchy()) {
        box->SetActive(false);
        return;
    }
    box->SetActive(true);
    // The box is activated first so that the 0.15 second pop-up runs on a visible object. Hiding
    // returns earlier and has neither animation nor sound.
    UIUtility::PopUp(box, 0.15f, "SFX/connect");
}

// This only ever hides, so callers need not know the current state, while OpenPreviewBox would
// bring a hidden box up.
void LobbyMode::ClosePreviewBox() {
    if (platform::SceneObject* box = previewBoxGO.Get()) box->SetActive(false);
}
