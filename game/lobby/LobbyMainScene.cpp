// The lobby scene "8_Lobby" as its controller finds it: the pool, the camera rig and its anchor, the
// lobby's interface with its message box, the room list and the characters' action button.
#include <string>

#include "game/lobby/LobbyMain.h"
#include "game/lobby/LobbyView.h"
#include "game/lobby/npc/LobbyNPCDetector.h"
#include "game/lobby/npc/LobbyNPCManager.h"
#include "platform/engine/Collider.h"
#include "platform/engine/RigidBody.h"
#include "game/services/PoolManager.h"
#include "game/services/fx/FollowTargetFixed.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "game/services/ui/UITemplates.h"
#include "game/startup/StartupWidgets.h"
#include "platform/core/Log.h"
#include "platform/engine/Camera.h"
#include "platform/engine/CameraRig.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/multiplayer/SyncedView.h"
#include "platform/ui/PushButton.h"
#include "platform/ui/EventAction.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/WidgetPanel.h"
#include "platform/ui/WidgetRoot.h"

using platform::SceneManager;
using platform::SceneObject;
using W = StartupWidgets;

// Builds the scene in code and fills the handles that LobbyMain uses later. The order matters: the
// camera rig, anchor, label and room list come before the controller that takes their handles, and
// the buttons come after it because they name it as their target.
void LobbyMain::BuildScene(platform::Scene&) {
    SceneManager& scenes = platform::Scenes();
    // Declared before the first object and alive to the end of the method, so the whole scene is
    // built within one batch.
    SceneManager::WakeBatch batch(scenes);
    scenes.CreateObject("PoolManager")->AddComponent<PoolManager>();

    SceneObject* camera = scenes.CreateObject("Main Camera");
    camera->SetTag(platform::Camera::kMainCameraTag);
    camera->AddComponent<platform::Camera>();
    auto* rig = camera->AddComponent<platform::CameraRig>();
    // Off until there is somebody to follow; UpdateMyPlayer switches it on when it sets the own
    // avatar as the target.
    rig->SetEnabled(false);
    camera->AddComponent<platform::CameraRigFollow>();
    auto* anchor = scenes.CreateObject("FollowTargetFixed")->AddComponent<FollowTargetFixed>();

    SceneObject* root = platform::WidgetRoot::Create("Lobby UI Root");
    SceneObject* ui = scenes.CreateObject("LobbyUI", root);
    ui->AddComponent<platform::WidgetPanel>()->SetDepth(2);
    platform::TextLabel* name = W::Label(scenes, ui, "LobbyName", 2, 28, {0, 320});
    LobbyView* list = LobbyView::Build(scenes, root);

    SceneObject* controller = scenes.CreateObject("LobbyMain");
    // The scene's one channel: every member sends "Lobby_UpdatePlayer" on it.
    auto* view = controller->AddComponent<platform::net::SyncedView>();
    view->SetCallSenders(platform::net::RpcSenders::AnyMember);
    // A fixed id, the same in each client, so that a call sent here finds its counterpart. Avatar
    // views take theirs from AllocateViewID instead.
    view->SetViewID(kSceneViewID);
    auto* lobby = controller->AddComponent<LobbyMain>();
    lobby->TPCameraController = rig->HandleOf<platform::CameraRig>();
    lobby->followTargetFixed = anchor->HandleOf<FollowTargetFixed>();
    lobby->lobbyNameLabel = name->HandleOf<platform::TextLabel>();
    // The last argument is the operation's name as DeclareOperations registers it. The caption is
    // empty because ShowLobbyNPCActionButton receives the character's name when the button is
    // needed.
    SceneObject* action = &W::Button(scenes, ui, "LobbyNPCAction", "", 2, {400, -250}, {200, 64}, lobby, "LobbyNPCAction")->Object();
    action->SetActive(false);
    lobby->lobbyNPCActionGO = action->GetHandle();
    // The button has just been switched off, so the search is told to include inactive objects;
    // otherwise the label would not be found.
    lobby->lobbyNPCActionLabel = action->GetComponentInChildren<platform::TextLabel>(true)->HandleOf<platform::TextLabel>();
    lobby->lobbyView = list->HandleOf<LobbyView>();
    W::Button(scenes, ui, "LobbyButton", "大廳", 2, {-540, 320}, {160, 56}, lobby, "OpenLobbyPanel");
    // The lobby characters, and the touch volume that follows the own avatar.
    scenes.CreateObject("LobbyNPCManager")->AddComponent<LobbyNPCManager>();
    SceneObject* detector = scenes.CreateObject("LobbyNPCDetector");
    auto* volume = detector->AddComponent<platform::SphereCollider>();
    // A trigger reports touches without pushing anything, so the volume does not stop the avatar
    // it surrounds.
    volume->isTrigger = true;
    volume->radius = 1.5f;
    // Touches are reported only where one side moves; the volume is moved by its transform.
    auto* body = detector->AddComponent<platform::RigidBody>();
    // Kinematic and without gravity, so that physics does not carry the volume away from where its
    // transform is put.
    body->isKinematic = true;
    body->useGravity = false;
    detector->AddComponent<LobbyNPCDetector>();
    // Without the template the scene still stands, but msgBoxPanel stays empty, so whoever reads
    // that handle must allow for null.
    if (auto boxTemplate = platform::Resources::Current().LoadTemplate(UITemplates::kMsgBox)) {
        SceneObject* box = scenes.CloneObjectAsChild(*root, *boxTemplate);
        lobby->msgBoxPanel = box->GetComponent<MsgBoxPanel>()->HandleOf<MsgBoxPanel>();
    } else {
        platform::Log::Error("The message box template is not registered");
    }
}
