// The battle scene "20_Arena": the interface root with the scene's two message boxes and the room screen,
// and the one object that carries the controller, the referee and the stage script over the scene's
// shared network view.
#include <array>
#include <string>

#include "game/arena/ArenaCalls.h"
#include "game/arena/ArenaEvent.h"
#include "game/arena/ArenaMain.h"
#include "game/arena/BattleWidgets.h"
#include "game/arena/ArenaReferee.h"
#include "game/arena/UIGameRoom.h"
#include "game/data/assets/FileManager.h"
#include "game/services/fx/FollowTargetRotation.h"
#include "game/services/fx/FollowTwoTargetRotationYtoZ.h"
#include "game/startup/StartupWidgets.h"
#include "game/screens/quest/StageRewardPanel.h"
#include "game/screens/result/PVPResultPanel.h"
#include "game/screens/result/StageAnalyticsPanel.h"
#include "game/services/PoolManager.h"
#include "game/services/fx/FollowTargetFixed.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/services/ui/UITemplates.h"
#include "platform/core/Log.h"
#include "platform/engine/Camera.h"
#include "platform/engine/CameraRig.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/multiplayer/SyncedView.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/UICollider.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/AtlasImage.h"
#include "platform/ui/TextureImage.h"
#include "platform/ui/WidgetPanel.h"
#include "platform/ui/WidgetRoot.h"

namespace {

// Clones the shared template under the interface root and renames the copy, so that each box has
// its own object. Without a template the handle comes back empty, which is why users of the box
// test Get() before showing anything.
platform::Handle<MsgBoxPanel> MessageBox(platform::SceneManager& scenes, platform::SceneObject& root,
                                         const char* name) {
    auto boxTemplate = platform::Resources::Current().LoadTemplate(UITemplates::kMsgBox);
    if (!boxTemplate) {
        platform::Log::Error("The message box template is not registered");
        return {};
    }
    platform::SceneObject* box = scenes.CloneObjectAsChild(root, *boxTemplate);
    box->SetName(name);
    // The template has to carry a MsgBoxPanel, because the component is used here without a test.
    return box->GetComponent<MsgBoxPanel>()->HandleOf<MsgBoxPanel>();
}

platform::Handle<platform::TextLabel> Label(platform::SceneManager& scenes, platform::SceneObject* parent,
                                          const char* name) {
    platform::SceneObject* object = scenes.CreateObject(name, parent);
    return object->AddComponent<platform::TextLabel>()->HandleOf<platform::TextLabel>();
}

// Marks are created switched off, and whoever wants one seen must activate it. The same helper
// makes the ready marks of the slots and the director and door pages.
platform::Handle<platform::SceneObject> Mark(platform::SceneManager& scenes, platform::SceneObject* parent,
                                             const std::string& name) {
    platform::SceneObject* object = scenes.CreateObject(name, parent);
    object->SetActive(false);
    return object->GetHandle();
}

// The room screen's pages, stage labels, tip line, chat box with its input and buttons, the three player
// slots with their frames, marks and buttons, the team-switch buttons and the preview template.
void BuildRoomScreen(platform::SceneManager& scenes, platform::SceneObject* panel, UIGameRoom& room) {
    using W = StartupWidgets;
    room.Marquee_ = Label(scenes, panel, "Marquee");
    room.ChatTextArea = Label(scenes, panel, "ChatTextArea");
    room.ChatTextArea->GetTransform().SetLocalPosition(platform::Vector2{-420, -250});
    for (auto [field, name] : {std::pair{&room.StageTitle, "StageTitle"}, {&room.StageIntro, "StageIntro"}}) {
        *field = Label(scenes, panel, name);
    }
    // Unlike the title and the intro, these two labels get a frame object between them and the
    // panel, so the label's parent is its frame and not the whole panel.
    for (auto [field, name] : {std::pair{&room.StageLV, "StageLV"}, {&room.StageLocation, "StageLocation"}}) {
        platform::SceneObject* frame = scenes.CreateObject(std::string(name) + "Frame", panel);
        *field = Label(scenes, frame, name);
    }
    room.StageImg = scenes.CreateObject("StageImg", panel)
                        ->AddComponent<platform::TextureImage>()
                        ->HandleOf<platform::TextureImage>();

    // The typing field is put together in steps: a sprite as background, a collider on the same
    // object, the input component, and a child label that the input is then given to work with.
    platform::SceneObject* field = &W::Sprite(scenes, panel, "ChatTextInput", 3, {420, 48}, {-300, -330})->Object();
    field->AddComponent<platform::UICollider>();
    auto* input = field->AddComponent<platform::TextInput>();
    input->label = W::Label(scenes, field, "Label", 4, 24, {})->HandleOf<platform::TextLabel>();
    room.ChatTextInput = input->HandleOf<platform::TextInput>();
    // The operation is handed to the button as text together with the room screen, so it has to
    // match an operation known for UIGameRoom; the C++ compiler does not check the spelling.
    struct Command {
        const char* name;
        const char* caption;
        const char* operation;
        platform::Vector2 at;
    };
    for (const Command& c : {Command{"ChatButton", "送出", "OnChatButton", {-20, -330}},
                             Command{"CopyRoomName", "複製房號", "CopyRoomName", {140, -330}},
                             Command{"OpenChat", "聊天", "OpenChat", {300, -330}},
                             Command{"OpenSocialPanel", "動作", "OpenSocialPanel", {460, -330}},
                             Command{"SwitchToTeam0", "隊伍 1", "SwitchToTeam0", {-300, -270}},
                             Command{"SwitchToTeam1", "隊伍 2", "SwitchToTeam1", {-140, -270}},
                             Command{"SwitchToTeam5566", "導播", "SwitchToTeam5566", {20, -270}}}) {
        platform::PushButton* button = W::Button(scenes, panel, c.name, c.caption, 3, c.at, {140, 48}, &room, c.operation);
        // Picked out by name prefix, so the order of the table decides the order of the list:
        // index 0 is team 0, index 1 is team 1 and index 2 is SwitchToTeam5566. Reordering those
        // rows changes what each index means.
        if (std::string_view(c.name).starts_with("SwitchToTeam"))
            room.SwitchTeamButton.push_back(button->Object().GetHandle());
    }
    // The master starts the match with it; every other member toggles its readiness.
    platform::PushButton* start = W::Button(scenes, panel, "StartGame", "出擊", 3, {460, -270}, {140, 48}, nullptr, "");
    // The controller is looked up at each press and not captured, because BuildScene creates it
    // only after this screen. A press while there is no controller does nothing.
    platform::EventAction::Set(start->onClick, std::function<void()>([] {
                                       if (ArenaMain* arena = ArenaMain::Instance()) arena->RequestGameStart();
                                   }));

    // The room screen keeps separate numbered fields for each player. These references let one
    // loop fill them, and an assignment through a Slot writes straight into the room screen.
    struct Slot {
        platform::Handle<platform::TextLabel>& name;
        platform::Handle<platform::TextLabel>& lv;
        platform::Handle<platform::TextLabel>& weapon;
        std::array<platform::Handle<platform::SceneObject>, 2>& ready;
        platform::Handle<platform::WidgetBase>& view;
    };
    Slot slots[] = {{room.Player1Name, room.Player1Lv, room.Player1Weapon, room.Player1Ready, room.DisplayView1},
                    {room.Player2Name, room.Player2Lv, room.Player2Weapon, room.Player2Ready, room.DisplayView2},
                    {room.Player3Name, room.Player3Lv, room.Player3Weapon, room.Player3Ready, room.DisplayView3}};
    // Two numberings are in use: the slot objects count from 1 and the buttons inside them from 0,
    // so the first slot is "Player1" with buttons named "0". The slots are centred at x = -400, 0
    // and 400.
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i + 1);
        const std::string number = std::to_string(i);
        platform::SceneObject* slot = scenes.CreateObject("Player" + n, panel);
        slot->GetTransform().SetLocalPosition(platform::Vector2{-400.0f + 400.0f * i, 0});
        slots[i].view = W::Sprite(scenes, slot, "DisplayView", 1, {300, 300}, {0, 40})->HandleOf<platform::WidgetBase>();
        room.NoSignal[i] = W::Sprite(scenes, slot, "NoSignal", 2, {300, 300}, {0, 40})->Object().GetHandle();
        slots[i].name = Label(scenes, slot, "Name");
        // Here the label's own object is switched off, so it must be activated before a name can
        // be seen. The level and weapon labels stay active inside their frames.
        slots[i].name->Object().SetActive(false);
        slots[i].lv = Label(scenes, scenes.CreateObject("LvFrame", slot), "Lv");
        slots[i].weapon = Label(scenes, scenes.CreateObject("WeaponFrame", slot), "Weapon");
        // Index 0 is the not-ready mark and index 1 the ready one, so a ready flag converted to a
        // number picks the matching mark.
        slots[i].ready[0] = Mark(scenes, slot, "NotReady");
        slots[i].ready[1] = Mark(scenes, slot, "Ready");
        // The button handlers hold handles, not pointers, so a press after the screen is gone
        // finds an empty handle and does nothing.
        platform::Handle<UIGameRoom> screen = room.HandleOf<UIGameRoom>();
        // The button sits in a holder called "Kick" and itself bears the slot index as its name.
        // KickPlayer is given this very object, so the index travels with it; renaming the button
        // or passing the holder instead would lose it.
        platform::PushButton* kick =
            W::Button(scenes, scenes.CreateObject("Kick", slot), number, "踢除", 3, {0, -150}, {120, 48}, nullptr, "");
        // Hidden from the start, unlike the view button below, and has to be switched on through
        // KickPlayerButton.
        kick->Object().SetActive(false);
        room.KickPlayerButton[i] = kick->Object().GetHandle();
        platform::Handle<platform::SceneObject> kicked = kick->Object().GetHandle();
        platform::EventAction::Set(kick->onClick, std::function<void()>([screen, kicked] {
                                           if (UIGameRoom* r = screen.Get()) r->KickPlayer(kicked.Get());
                                       }));
        // Wired like the kick button: a holder named for the action, a button named for the slot
        // index, and the button's object passed to ViewPlayer.
        platform::PushButton* view =
            W::Button(scenes, scenes.CreateObject("View", slot), number, "查看", 3, {0, -210}, {120, 48}, nullptr, "");
        platform::Handle<platform::SceneObject> viewed = view->Object().GetHandle();
        platform::EventAction::Set(view->onClick, std::function<void()>([screen, viewed] {
                                           if (UIGameRoom* r = screen.Get()) r->ViewPlayer(viewed.Get());
                                       }));
    }
}

// The minimap followers of the battle page.
void BuildBattlePageParts(platform::SceneManager& scenes, platform::SceneObject* page, UIGameRoom& room) {
    // The three followers are only created and stored here. None has a target yet, as no fighter
    // exists while the scene is being built.
    platform::SceneObject* minimap = scenes.CreateObject("MiniMap", page);
    room.MiniMapTarget = scenes.CreateObject("MiniMapTarget", minimap)
                             ->AddComponent<FollowTargetFixed>()
                             ->HandleOf<FollowTargetFixed>();
    room.MiniMapRotation = scenes.CreateObject("MiniMapRotation", minimap)
                               ->AddComponent<FollowTargetRotation>()
                               ->HandleOf<FollowTargetRotation>();
    room.MiniMapSelfRotation = scenes.CreateObject("MiniMapSelfRotation", minimap)
                                   ->AddComponent<FollowTwoTargetRotationYtoZ>()
                                   ->HandleOf<FollowTwoTargetRotationYtoZ>();
}

// A closed window of the scene.
template <typename W>
platform::Handle<W> Window(platform::SceneManager& scenes, platform::SceneObject* parent, const char* name) {
    // The window's UI template when the UI pack has one, else a bare window.
    if (FileManager::TemplatePtr made = FileManager::LoadUI(name))
        if (made->GetComponent<W>()) {
            // Only a template that carries W gets this far. One without it is passed over like a
            // missing one, since the caller must receive a handle to W either way.
            platform::SceneObject* copy = scenes.CloneObjectAsChild(*parent, *made);
            copy->SetName(name);
            copy->SetActive(false);
            return copy->GetComponent<W>()->template HandleOf<W>();
        }
    // The fallback keeps the same promises as the clone: the given name, switched off, and a W on
    // the object. Callers need not know which of the two they got.
    platform::SceneObject* object = scenes.CreateObject(name, parent);
    object->SetActive(false);
    return object->AddComponent<W>()->template HandleOf<W>();
}

}  // namespace

// Builds in order of need: the interface root and room screen, then the controller object, then
// the parts that are stored in the controller or the room screen. The network view is added and
// configured before the scripts that share its object.
void ArenaMain::BuildScene(platform::Scene&) {
    platform::SceneManager& scenes = platform::Scenes();
    // Everything wakes together, so the controller's references are set before it wakes.
    platform::SceneManager::WakeBatch batch(scenes);
    platform::SceneObject* root = platform::WidgetRoot::Create("UI Root");

    platform::SceneObject* roomObject = scenes.CreateObject("UIGameRoom", root);
    roomObject->AddComponent<platform::WidgetPanel>()->SetDepth(1);
    auto* room = roomObject->AddComponent<UIGameRoom>();
    platform::SceneObject* roomPanel = scenes.CreateObject("GameRoomPanel", roomObject);
    // Only the room panel is switched off. Its parent stays active because the fighter interface
    // and the battle page hang from that parent too.
    roomPanel->SetActive(false);
    BuildRoomScreen(scenes, roomPanel, *room);
    // A sibling of the room panel, not a child, so hiding the room panel leaves the fighter
    // interface alone.
    platform::SceneObject* hud = scenes.CreateObject("FighterUI", roomObject);

    scenes.CreateObject("PoolManager")->AddComponent<PoolManager>();

    platform::SceneObject* controller = scenes.CreateObject("ArenaMain");
    auto* view = controller->AddComponent<platform::net::SyncedView>();
    // The ID is a constant and not handed out at run time, so each client that builds this scene
    // has the view under the same number.
    view->SetViewID(kSceneViewID);
    ArenaCalls::ConfigureView(*view);
    controller->AddComponent<ArenaReferee>();
    controller->AddComponent<ArenaEvent>();
    auto* arena = controller->AddComponent<ArenaMain>();
    // The controller's gameRoomPanel and the room screen's GameRoomPage below are handles to one
    // and the same object, so switching it through either field shows in the other.
    arena->gameRoomPanel = roomPanel->GetHandle();
    // Slot 1 fills the ally1 fields and slot 2 the ally2 fields. Each row starts hidden, and its
    // two labels appear with it once the row is activated.
    for (int slot = 1; slot <= 2; ++slot) {
        platform::SceneObject* ally = scenes.CreateObject("Ally" + std::to_string(slot), hud);
        ally->SetActive(false);
        (slot == 1 ? arena->nameText_ally1 : arena->nameText_ally2) = Label(scenes, ally, "NameText");
        (slot == 1 ? arena->rankText_ally1 : arena->rankText_ally2) = Label(scenes, ally, "RankText");
    }
    arena->FighterUI = hud->GetHandle();
    // Must be set before the calls below, which dereference this handle to get the page they build
    // into.
    room->BattlePage = scenes.CreateObject("BattlePage", roomObject)->GetHandle();
    BuildBattleWidgets(*room->BattlePage);
    BuildBattlePageParts(scenes, room->BattlePage.Get(), *room);
    room->ModelViewerPrefab = UIGameRoom::MakePreviewTemplate(scenes);
    // The interface camera is found by its object name under the root. If the object or its Camera
    // component is absent, Camera_ stays empty and nothing is reported.
    if (platform::Transform* uiCamera = root->GetTransform().Find("Camera"))
        if (auto* camera = uiCamera->Object().GetComponent<platform::Camera>())
            room->Camera_ = camera->HandleOf<platform::Camera>();
    arena->MusicGameMain = BuildSingerPanels(*room->BattlePage);
    room->GameRoomPage = roomPanel->GetHandle();
    room->DirectorPage = Mark(scenes, roomObject, "DirectorPage");
    room->DoorPage = Mark(scenes, roomObject, "DoorPage");
    // The result windows are children of the interface root and not of the room screen, so hiding
    // the room screen does not hide them.
    arena->stageRewardPanel = Window<StageRewardPanel>(scenes, root, "StageRewardPanel");
    arena->stageAnalyticsPanel = Window<StageAnalyticsPanel>(scenes, root, "StageAnalyticsPanel");
    arena->pvpResultPanel = Window<PVPResultPanel>(scenes, root, "PVPResultPanel");

    // The camera that follows the own fighter once it is spawned, and its anchor.
    platform::SceneObject* camera = scenes.CreateObject("Main Camera");
    camera->SetTag(platform::Camera::kMainCameraTag);
    camera->AddComponent<platform::Camera>();
    auto* rig = camera->AddComponent<platform::CameraRig>();
    // There is no fighter to follow yet, so the rig starts disabled and needs enabling once it has
    // one.
    rig->SetEnabled(false);
    arena->TPCameraController = rig->HandleOf<platform::CameraRig>();
    arena->TPFollow = camera->AddComponent<platform::CameraRigFollow>()->HandleOf<platform::CameraRigFollow>();
    // Created without a parent, so neither the camera nor the interface carries it along when they
    // move.
    arena->followTargetFixed = scenes.CreateObject("FollowTargetFixed")
                                   ->AddComponent<FollowTargetFixed>()
                                   ->HandleOf<FollowTargetFixed>();
    // These labels belong to the own fighter and sit directly on the fighter interface. The
    // allies' labels of the same names lie inside their rows, so a search by name alone would be
    // ambiguous.
    arena->nameText = Label(scenes, hud, "NameText");
    arena->rankText = Label(scenes, hud, "RankText");
    arena->hpText = Label(scenes, hud, "HPText");
    arena->spText = Label(scenes, hud, "SPText");
    // Two separate copies of one template, so a question in one box does not overwrite the text or
    // buttons of the other. Both handles are empty when the template is not registered.
    arena->msgBoxPanel = MessageBox(scenes, *root, "MsgBoxPanel");
    arena->msgBox2Panel = MessageBox(scenes, *root, "MsgBox2Panel");
    // Comes last, when the controller and the room screen already hold the handles set above, and
    // still inside the wake batch, so what it adds wakes together with the rest.
    BuildHud(*root, *hud, *arena, *room);
}
