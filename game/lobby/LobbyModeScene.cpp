// The room scene "5_MyRoom" as the router finds it: the UI root with the room's interface and its three
// window groups, the buttons bound to the router's operations, the preview, the boxes and the overlay,
// and the templates of the windows the room holds: the settings window and the top bar built here, the
// gift, task and banner windows taken from the pack "ui".
#include <memory>
#include <string>

#include "game/data/assets/FileManager.h"
#include "game/data/player/SystemPanel.h"
#include "game/device/WebViewPage.h"
#include "game/lobby/LobbyMode.h"
#include "game/lobby/UserDefaultPanel.h"
#include "game/lobby/avatar/ModelViewer.h"
#include "game/screens/quest/QuestInformation.h"
#include "game/services/ui/LoadingPanel.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/services/ui/UITemplates.h"
#include "game/startup/StartupWidgets.h"
#include "platform/core/Log.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/WidgetCamera.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/WidgetPanel.h"
#include "platform/ui/WidgetRoot.h"
#include "platform/ui/DragSlider.h"
#include "platform/ui/AtlasImage.h"
#include "platform/ui/TextLines.h"
#include "platform/ui/TextureImage.h"

using platform::SceneManager;
using platform::SceneObject;
using W = StartupWidgets;

namespace {

// The depth orders whole groups against each other: the room's interface gets 1, the ordinary
// windows 5 and the top windows 10. An object made without this helper, such as "DefaultUI" or
// "Buttons", has no panel of its own and belongs to the nearest panel above it.
SceneObject* Group(SceneManager& scenes, SceneObject* parent, const std::string& name, int depth) {
    SceneObject* group = scenes.CreateObject(name, parent);
    group->AddComponent<platform::WidgetPanel>()->SetDepth(depth);
    return group;
}

// Builds the bar as a template, so nothing of it shows in the room until OpenUserDefaultPanel has
// a copy made. The fields of the bar are filled here because the component does not look its
// labels up by name in this code.
std::shared_ptr<SceneObject> TopBarTemplate(SceneManager& scenes) {
    std::shared_ptr<SceneObject> root = scenes.CreateTemplate("UserDefaultPanel");
    // Depth 4 lies between the room's interface at 1 and the ordinary windows at 5, so the bar
    // covers the buttons and an opened window covers the bar.
    root->AddComponent<platform::WidgetPanel>()->SetDepth(4);
    root->GetTransform().SetLocalPosition({0, 320, 0});
    auto* bar = root->AddComponent<UserDefaultPanel>();
    auto label = [&](const char* name, platform::Vector2 at) {
        return W::Label(scenes, root.get(), name, 1, 28, at)->HandleOf<platform::TextLabel>();
    };
    bar->userName = label("UserName", {-560, 0});
    bar->level = label("Level", {-420, 0});
    bar->rank = label("Rank", {-300, 0});
    bar->actionPoint = label("ActionPoint", {0, 0});
    bar->gold = label("Gold", {300, 0});
    bar->gem = label("Gem", {450, 0});
    // The experience strip shares the x of the level label, -420, and hangs 30 below it, so the
    // two read as one block.
    SceneObject* experience = scenes.CreateObject("Experience", root.get());
    experience->GetTransform().SetLocalPosition({-420, -30, 0});
    auto* fill = W::Sprite(scenes, experience, "Foreground", 2, {200, 12});
    auto* slider = experience->AddComponent<platform::DragSlider>();
    // The slider shows its value through this widget, so the fill has to exist before the slider
    // is linked to it.
    slider->foregroundWidget = fill->HandleOf<platform::WidgetBase>();
    bar->experience = slider->HandleOf<platform::DragSlider>();
    // The target is the bar itself and not the router, so "OpenGemShopPanel" has to be an
    // operation of UserDefaultPanel; adding it to the router's table would not serve this button.
    W::Button(scenes, root.get(), "GemShopButton", "+", 1, {560, 0}, {56, 56}, bar, "OpenGemShopPanel");
    root->SetActive(false);
    return root;
}

// SystemPanel::Build fills the root with the window's content and component. OpenSystemPanel later
// asks SceneWindow for that component, so the root made here has to carry it.
std::shared_ptr<SceneObject> SettingsTemplate(SceneManager& scenes) {
    std::shared_ptr<SceneObject> root = scenes.CreateTemplate("SystemPanelWindow");
    SystemPanel::Build(scenes, root.get());
    return root;
}

// The preview of the player's avatar: its own camera and a far-away rig with the subject's parents,
// drawn into the preview box's frame.
ModelViewer* BuildPreview(SceneManager& scenes) {
    // The preview root has no parent, so it lies outside the UI root and hiding the room's
    // interface does not hide it. That is why BuildScene lists it separately in NeedCloseToLobby.
    SceneObject* root = scenes.CreateObject("ModelViewer");
    auto* viewer = root->AddComponent<ModelViewer>();
    viewer->camera = scenes.CreateObject("Camera", root)->AddComponent<platform::Camera>()->HandleOf<platform::Camera>();
    SceneObject* rig = scenes.CreateObject("Rig", root);
    // The avatar, weapon and armor parents all hang under the rig, while the camera is its
    // sibling. Moving or turning the rig therefore carries the subject and leaves the camera where
    // it is.
    viewer->anchorTrans = rig->GetHandle();
    viewer->avatarObject = scenes.CreateObject("Avatar", rig)->GetHandle();
    viewer->weaponObject = scenes.CreateObject("Weapon", rig)->GetHandle();
    viewer->armorObject = scenes.CreateObject("Armor", rig)->GetHandle();
    // The viewer is returned without a target to draw into; BuildScene connects it to the frame
    // with SetupCamera once the batch has ended.
    return viewer;
}

// The operation is a plain string that must match a name added in DeclareOperations. The compiler
// does not check the pair, so a new row needs its entry there too.
struct RoomButton {
    const char* name;
    const char* caption;
    const char* operation;
};

// The room's buttons, in two columns down the left of the screen.
constexpr RoomButton kButtons[] = {
    {"QuestButton", "任務關卡", "OpenQuestOverviewPanel"}, {"EquipmentButton", "裝備", "OpenEquipmentPanel"},
    {"BackpackButton", "背包", "OpenBackpackPanel"},        {"CraftButton", "合成", "OpenTransformStuffsPanel"},
    {"ShopButton", "商店", "OpenShopPanel"},                {"GachaButton", "轉蛋", "OpenGachaPanel"},
    {"TaskButton", "每日任務", "OpenTaskPanel"},            {"GiftButton", "禮物", "OpenGiftPanel"},
    {"FriendButton", "好友", "OpenSNSPanel"},               {"ChatButton", "聊天", "OpenChat"},
    {"SocialButton", "動作", "OpenSocialPanel"},            {"SystemButton", "設定", "OpenSystemPanel"},
    {"NewsButton", "公告", "OpenAnnouncementPage"},         {"JoinRoomButton", "加入房間", "OpenJoinRoomPanel"},
    {"RandomBattleButton", "隨機戰鬥", "OpenRandomBattlePanel"}, {"PVPButton", "對戰", "OpenPVPPanel"},
    {"PreviewButton", "角色", "OpenPreviewBox"},
};

}  // namespace

// The objects go through the current scene manager, and the scene argument is not used. The three
// pointers stand outside the block because the camera setup after it still needs them.
void LobbyMode::BuildScene(platform::Scene&) {
    SceneManager& scenes = platform::Scenes();
    ModelViewer* viewer = nullptr;
    SceneObject* frameObject = nullptr;
    SceneObject* root = nullptr;
    {
        // The batch ends when this object is destroyed at the closing brace. All references
        // between the objects are set before that point, and work that needs woken components
        // belongs below it.
        SceneManager::WakeBatch batch(scenes);
        root = platform::WidgetRoot::Create("UI Root");
        // The default and ordinary groups are children of this object, so hiding it for a story
        // hides their windows as well. The group "Windows" is its sibling and stays active, which
        // is why the story makes that panel transparent instead.
        SceneObject* ui = Group(scenes, root, "UIRootUI", 1);
        SceneObject* defaultGroup = scenes.CreateObject("DefaultUI", ui);
        SceneObject* buttons = scenes.CreateObject("Buttons", ui);
        SceneObject* lobbyControls = scenes.CreateObject("LobbyControls", ui);
        // These controls belong to the headquarters and start hidden, since the room opens with
        // isMyRoom true; NeedOpenAfterToLobby brings them up later.
        lobbyControls->SetActive(false);
        SceneObject* openGroup = Group(scenes, ui, "OpenUI", 5);
        // The top interface is the group of top windows itself.
        SceneObject* top = Group(scenes, root, "Windows", 10);
        // OpenUITopTransform, windowLayer and UIRootTopPanel all lead to this one object, so a
        // change to its panel affects every window opened through either group handle.
        SceneObject* topGroup = top;

        // The room's chat box.
        SceneObject* chatObject = scenes.CreateObject("ChatBox", ui);
        chatObject->GetTransform().SetLocalPosition({0, -220, 0});
        auto* chatLabel = chatObject->AddComponent<platform::TextLabel>();
        chatLabel->SetDepth(1);
        chatLabel->SetDimensions(500, 120);
        // Clamping keeps the chat text inside the 500 by 120 area, so a long conversation does not
        // spread over the buttons.
        chatLabel->SetOverflow(platform::TextLabelOverflow::ClampContent);
        auto* chatLines = chatObject->AddComponent<platform::TextLines>();
        chatLines->textLabel = chatLabel->HandleOf<platform::TextLabel>();

        // The preview box with the frame the preview draws into; shown by its button.
        SceneObject* previewBox = scenes.CreateObject("PreviewBox", ui);
        previewBox->GetTransform().SetLocalPosition({350, 40, 0});
        frameObject = scenes.CreateObject("PreviewFrame", previewBox);
        auto* frame = frameObject->AddComponent<platform::TextureImage>();
        frame->SetDepth(2);
        frame->SetDimensions(300, 400);
        // Starting hidden makes the first press of the preview button take the showing branch of
        // OpenPreviewBox.
        previewBox->SetActive(false);
        viewer = BuildPreview(scenes);

        // The router wakes with the rest of the batch, so its references are set before it enables.
        SceneObject* controller = scenes.CreateObject("LobbyMode");
        auto* lobby = controller->AddComponent<LobbyMode>();
        lobby->uiRoot = root->GetHandle();
        lobby->UIRootUI = ui->GetHandle();
        // Group has just added the panel to this object, so the lookup cannot come back empty.
        lobby->UIRootTopPanel = top->GetComponent<platform::WidgetPanel>()->HandleOf<platform::WidgetPanel>();
        lobby->DefaultUIGO = defaultGroup->GetHandle();
        lobby->OpenUITransform = openGroup->GetHandle();
        lobby->OpenUITopTransform = topGroup->GetHandle();
        lobby->windowLayer = topGroup->GetHandle();
        lobby->chatTextList = chatLines->HandleOf<platform::TextLines>();
        // This copies the handle as it is now, so it has to come after chatTextList is set; a
        // later change of one does not reach the other.
        lobby->chatBox = lobby->chatTextList;
        lobby->previewBoxGO = previewBox->GetHandle();
        lobby->modelViewer = viewer->HandleOf<ModelViewer>();
        // Element 0 is the room background, placed when the router starts.
        lobby->NeedCloseToLobby = {platform::Handle<SceneObject>(), viewer->Object().GetHandle()};
        lobby->NeedOpenAfterToLobby = {lobbyControls->GetHandle()};

        // The router shares ownership of both templates, which keeps them alive for the first
        // opening of each window.
        lobby->systemPanelTemplate = SettingsTemplate(scenes);
        lobby->userDefaultPanelTemplate = TopBarTemplate(scenes);

        // The switch, the debug stage with its three buttons, and the room's buttons.
        platform::PushButton* toggle = W::Button(scenes, ui, "SwitchPosition", kToHeadquarters, 2, {540, -300},
                                               {180, 60}, lobby, "SwitchPosition");
        // The caption is the label under the button, found through its children. It starts as
        // kToHeadquarters to agree with isMyRoom, and the handle lets the text change with the
        // position.
        lobby->switchPositionSprite =
            toggle->Object().GetComponentInChildren<platform::TextLabel>()->HandleOf<platform::TextLabel>();
        SceneObject* debug = scenes.CreateObject("Debug", ui);
        debug->GetTransform().SetLocalPosition({0, -320, 0});
        // The texts of these two labels are the stage that the debug buttons play, so the defaults
        // 8000001 and 1 are live input as well as display.
        lobby->stageGroup = W::Label(scenes, debug, "StageGroup", 2, 24, {-220, 0}, "8000001")->HandleOf<platform::TextLabel>();
        lobby->stageID = W::Label(scenes, debug, "StageID", 2, 24, {-110, 0}, "1")->HandleOf<platform::TextLabel>();
        W::Button(scenes, debug, "SinglePlay", "單人", 2, {0, 0}, {100, 44}, lobby, "SinglePlayGame");
        W::Button(scenes, debug, "MultiPlay", "多人", 2, {110, 0}, {100, 44}, lobby, "MultiPlayGame");
        W::Button(scenes, debug, "PVPGame", "PVP", 2, {220, 0}, {100, 44}, lobby, "PVPGame");
        int n = 0;
        for (const RoomButton& b : kButtons) {
            // Even entries go to the left column and odd ones to the right, and the integer
            // division gives both of a pair the same row. Entries 0 and 1 stand at y 260, entry 2
            // at (-570, 200), and the last, entry 16, alone in row 8 at (-570, -220).
            const platform::Vector2 at{n % 2 == 0 ? -570.0f : -430.0f, 260.0f - 60.0f * static_cast<float>(n / 2)};
            W::Button(scenes, buttons, b.name, b.caption, 2, at, {130, 52}, lobby, b.operation);
            ++n;
        }

        // Over the room's interface, under the message box.
        lobby->webViewRoot =
            WebViewPage::Build(scenes, root, UITemplates::kMsgBoxDepth - 5)->HandleOf<WebViewPage>();
        // Both boxes are copies of one template, and the second is renamed so that the two can be
        // told apart. Without the template both handles stay empty, which the openers test before
        // they show anything.
        if (auto boxTemplate = platform::Resources::Current().LoadTemplate(UITemplates::kMsgBox)) {
            SceneObject* box = scenes.CloneObjectAsChild(*root, *boxTemplate);
            lobby->msgBoxPanel = box->GetComponent<MsgBoxPanel>()->HandleOf<MsgBoxPanel>();
            SceneObject* fixed = scenes.CloneObjectAsChild(*root, *boxTemplate);
            fixed->SetName("FixedMsgBox");
            lobby->fixedMsgBoxPanel = fixed->GetComponent<MsgBoxPanel>()->HandleOf<MsgBoxPanel>();
        } else {
            platform::Log::Error("The message box template is not registered");
        }
        // The room's own stage panels, when the UI pack is loaded.
        if (FileManager::TemplatePtr made = FileManager::LoadUI("QuestInformation"))
            if (auto* info = scenes.CloneObjectAsChild(*topGroup, *made)->GetComponent<QuestInformation>())
                lobby->questInformation = info->HandleOf<QuestInformation>();
        // The handle is set only when the template loads and its copy carries the component;
        // otherwise it stays empty and the room is built without the dialog.
        if (FileManager::TemplatePtr made = FileManager::LoadUI("QuestJoinRoomInputBox"))
            if (auto* box = scenes.CloneObjectAsChild(*topGroup, *made)->GetComponent<QuestJoinRoomInputBox>())
                lobby->questJoinRoomInputBox = box->HandleOf<QuestJoinRoomInputBox>();
        // The overlay hangs directly under the UI root, so it remains usable while the room's
        // interface or a window group is hidden.
        if (auto overlay = platform::Resources::Current().LoadTemplate(UITemplates::kLoading)) {
            SceneObject* made = scenes.CloneObjectAsChild(*root, *overlay);
            lobby->loadingPanel = made->GetComponent<LoadingPanel>()->HandleOf<LoadingPanel>();
        }
    }
    // The scenes added over the room (chat, equipment, lottery, the 3D lobby) take touches first.
    if (auto* touches = root->GetComponentInChildren<platform::WidgetCamera>()) touches->depth = -1;
    // This gives the preview camera its picture in the frame. It needs the interface camera as a
    // reference, and without one the frame stays unconnected.
    if (auto* uiCamera = root->GetComponentInChildren<platform::Camera>())
        viewer->SetupCamera(uiCamera, frameObject->GetComponent<platform::TextureImage>());
}
