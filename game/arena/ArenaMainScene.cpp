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
#include "platform/multiplayer/NetworkView.h"
#include "platform/ui/UILabel.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UIRoot.h"

namespace {

platform::Handle<MsgBoxPanel> MessageBox(platform::SceneManager& scenes, platform::SceneObject& root,
                                         const char* name) {
    auto boxTemplate = platform::Resources::Current().LoadTemplate(UITemplates::kMsgBox);
    if (!boxTemplate) {
        platform::Log::Error("The message box template is not registered");
        return {};
    }
    platform::SceneObject* box = scenes.InstantiateAsChild(root, *boxTemplate);
    box->SetName(name);
    return box->GetComponent<MsgBoxPanel>()->HandleOf<MsgBoxPanel>();
}

platform::Handle<platform::UILabel> Label(platform::SceneManager& scenes, platform::SceneObject* parent,
                                          const char* name) {
    platform::SceneObject* object = scenes.CreateObject(name, parent);
    return object->AddComponent<platform::UILabel>()->HandleOf<platform::UILabel>();
}

platform::Handle<platform::SceneObject> Mark(platform::SceneManager& scenes, platform::SceneObject* parent,
                                             const std::string& name) {
    platform::SceneObject* object = scenes.CreateObject(name, parent);
    object->SetActive(false);
    return object->GetHandle();
}

// The room screen's tip line, chat box and three player slots.
void BuildRoomScreen(platform::SceneManager& scenes, platform::SceneObject* panel, UIGameRoom& room) {
    room.Marquee_ = Label(scenes, panel, "Marquee");
    room.ChatTextArea = Label(scenes, panel, "ChatTextArea");
    struct Slot {
        platform::Handle<platform::UILabel>& name;
        std::array<platform::Handle<platform::SceneObject>, 2>& ready;
    };
    Slot slots[] = {{room.Player1Name, room.Player1Ready},
                    {room.Player2Name, room.Player2Ready},
                    {room.Player3Name, room.Player3Ready}};
    for (int i = 0; i < 3; ++i) {
        const std::string n = std::to_string(i + 1);
        platform::SceneObject* slot = scenes.CreateObject("Player" + n, panel);
        slots[i].name = Label(scenes, slot, "Name");
        slots[i].name->Object().SetActive(false);
        slots[i].ready[0] = Mark(scenes, slot, "NotReady");
        slots[i].ready[1] = Mark(scenes, slot, "Ready");
    }
}

// A closed window of the scene.
template <typename W>
platform::Handle<W> Window(platform::SceneManager& scenes, platform::SceneObject* parent, const char* name) {
    // The window's UI template when the UI pack has one, else a bare window.
    if (FileManager::TemplatePtr made = FileManager::LoadUI(name))
        if (made->GetComponent<W>()) {
            platform::SceneObject* copy = scenes.InstantiateAsChild(*parent, *made);
            copy->SetName(name);
            copy->SetActive(false);
            return copy->GetComponent<W>()->template HandleOf<W>();
        }
    platform::SceneObject* object = scenes.CreateObject(name, parent);
    object->SetActive(false);
    return object->AddComponent<W>()->template HandleOf<W>();
}

}  // namespace

void ArenaMain::BuildScene(platform::Scene&) {
    platform::SceneManager& scenes = platform::Scenes();
    // Everything wakes together, so the controller's references are set before it wakes.
    platform::SceneManager::WakeBatch batch(scenes);
    platform::SceneObject* root = platform::UIRoot::Create("UI Root");

    platform::SceneObject* roomObject = scenes.CreateObject("UIGameRoom", root);
    roomObject->AddComponent<platform::UIPanel>()->SetDepth(1);
    auto* room = roomObject->AddComponent<UIGameRoom>();
    platform::SceneObject* roomPanel = scenes.CreateObject("GameRoomPanel", roomObject);
    roomPanel->SetActive(false);
    BuildRoomScreen(scenes, roomPanel, *room);
    platform::SceneObject* hud = scenes.CreateObject("FighterHUD", roomObject);

    scenes.CreateObject("PoolManager")->AddComponent<PoolManager>();

    platform::SceneObject* controller = scenes.CreateObject("ArenaMain");
    auto* view = controller->AddComponent<platform::net::NetworkView>();
    view->SetViewID(kSceneViewID);
    ArenaCalls::ConfigureView(*view);
    controller->AddComponent<ArenaReferee>();
    controller->AddComponent<ArenaEvent>();
    auto* arena = controller->AddComponent<ArenaMain>();
    arena->gameRoomPanel = roomPanel->GetHandle();
    for (int slot = 1; slot <= 2; ++slot) {
        platform::SceneObject* ally = scenes.CreateObject("Ally" + std::to_string(slot), hud);
        ally->SetActive(false);
        (slot == 1 ? arena->nameText_ally1 : arena->nameText_ally2) = Label(scenes, ally, "NameText");
        (slot == 1 ? arena->rankText_ally1 : arena->rankText_ally2) = Label(scenes, ally, "RankText");
    }
    arena->FighterHUD = hud->GetHandle();
    room->BattlePage = scenes.CreateObject("BattlePage", roomObject)->GetHandle();
    BuildBattleWidgets(*room->BattlePage);
    arena->MusicGameMain = BuildSingerPanels(*room->BattlePage);
    room->GameRoomPage = roomPanel->GetHandle();
    room->DirectorPage = Mark(scenes, roomObject, "DirectorPage");
    room->DoorPage = Mark(scenes, roomObject, "DoorPage");
    arena->stageRewardPanel = Window<StageRewardPanel>(scenes, root, "StageRewardPanel");
    arena->stageAnalyticsPanel = Window<StageAnalyticsPanel>(scenes, root, "StageAnalyticsPanel");
    arena->pvpResultPanel = Window<PVPResultPanel>(scenes, root, "PVPResultPanel");

    // The camera that follows the own fighter once it is spawned, and its anchor.
    platform::SceneObject* camera = scenes.CreateObject("Main Camera");
    camera->SetTag(platform::Camera::kMainCameraTag);
    camera->AddComponent<platform::Camera>();
    auto* rig = camera->AddComponent<platform::CameraRig>();
    rig->SetEnabled(false);
    arena->TPCameraController = rig->HandleOf<platform::CameraRig>();
    arena->TPFollow = camera->AddComponent<platform::CameraRigFollow>()->HandleOf<platform::CameraRigFollow>();
    arena->followTargetFixed = scenes.CreateObject("FollowTargetFixed")
                                   ->AddComponent<FollowTargetFixed>()
                                   ->HandleOf<FollowTargetFixed>();
    arena->nameText = Label(scenes, hud, "NameText");
    arena->rankText = Label(scenes, hud, "RankText");
    arena->hpText = Label(scenes, hud, "HPText");
    arena->spText = Label(scenes, hud, "SPText");
    arena->msgBoxPanel = MessageBox(scenes, *root, "MsgBoxPanel");
    arena->msgBox2Panel = MessageBox(scenes, *root, "MsgBox2Panel");
}
