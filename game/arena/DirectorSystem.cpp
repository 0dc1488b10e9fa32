/*
 * Moves the spectator's camera between fixed anchors and the fighting players. Start gathers the
 * players' object names and the anchors once and shows the first anchor; Update then polls the
 * buttons each frame and hands over to GoFixed or Follow. currentPlayer serves both modes:
 * negative for a fixed view, otherwise an index into playerList. GoFixed switches the camera rig
 * off and Follow switches it on, so the two views exclude each other.
 */
#include "game/arena/DirectorSystem.h"

#include "game/arena/ArenaMain.h"
#include "game/fighters/ActionActor.h"
#include "game/services/fx/FollowTargetFixed.h"
#include "platform/engine/Camera.h"
#include "platform/engine/CameraRig.h"
#include "platform/engine/Input.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/VirtualInput.h"
#include "platform/multiplayer/MultiplayerClient.h"

namespace {
constexpr const char* kFixedButtons[DirectorSystem::kFixedKeys] = {"Q", "W", "E", "R", "T"};

bool Held(const std::string& button) {
    return platform::Input::GetButton(button) || platform::VirtualInput::GetButton("CB_" + button);
}
}  // namespace

void DirectorSystem::Start() {
    currentPlayer = -1;
    playerList.clear();
    if (const auto* room = platform::net::MultiplayerClient::Get().CurrentRoom())
        for (const auto& member : room->Players()) {
            int32_t team = 0;
            // A member whose Team is not set yet is still listed.
            if (member->TryGetProperty("Team", team) && team == kSpectatorTeam) continue;
            playerList.push_back("User" + std::to_string(member->ActorNumber()));
        }
    directorList.clear();
    for (int n = 1; n <= kMaxAnchors; ++n) {
        // Anchors must be numbered without a gap: with Director1 and Director3 the list ends after
        // the first.
        platform::SceneObject* anchor = platform::Scenes().Find("Director" + std::to_string(n));
        if (!anchor) break;
        directorList.push_back(anchor->GetHandle());
    }
    GoFixed(0);
}

void DirectorSystem::GoFixed(int index) {
    if (index >= static_cast<int>(directorList.size())) return;
    platform::SceneObject* anchor = directorList[index].Get();
    platform::Camera* camera = platform::Camera::Main();
    if (!anchor || !camera) return;
    if (ArenaMain* arena = ArenaMain::Instance()) {
        if (platform::CameraRig* rig = arena->TPCameraController.Get()) rig->SetEnabled(false);
        if (platform::CameraRigFollow* follow = arena->TPFollow.Get()) follow->SetEnabled(false);
    }
    platform::Transform& view = camera->GetTransform();
    // Local values are copied, so the view matches the anchor when both have equivalent parents.
    view.SetLocalPosition(anchor->GetTransform().LocalPosition());
    view.SetLocalRotation(anchor->GetTransform().LocalRotation());
}

// Looks the fighter up by name at each call; without its object or the arena the view stays,
// though Update has already moved currentPlayer on.
void DirectorSystem::Follow(const std::string& name) {
    platform::SceneObject* fighterObject = platform::Scenes().Find(name);
    ArenaMain* arena = ArenaMain::Instance();
    if (!fighterObject || !arena) return;
    platform::Handle<platform::SceneObject> target = fighterObject->GetHandle();
    if (platform::CameraRig* rig = arena->TPCameraController.Get()) {
        rig->SetEnabled(true);
        rig->target = target;
    }
    if (platform::CameraRigFollow* follow = arena->TPFollow.Get()) follow->SetEnabled(true);
    if (FollowTargetFixed* anchor = arena->followTargetFixed.Get()) {
        anchor->Target = target;
        if (auto* fighter = fighterObject->GetComponent<ActionActor>())
            fighter->CameraPosition = anchor->HandleOf<FollowTargetFixed>();
    }
}

void DirectorSystem::Update() {
    for (int key = 0; key < kFixedKeys; ++key) {
        if (!Held(kFixedButtons[key])) continue;
        // A held key without its anchor ends this frame's handling.
        if (static_cast<int>(directorList.size()) <= key) return;
        // Q stores -1 and T stores -5; with several keys held the last one wins.
        currentPlayer = -(key + 1);
        GoFixed(key);
    }
    if (!platform::Input::GetButtonDown("Lock") && !platform::VirtualInput::GetButtonDown("CB_Lock")) return;
    // Nobody to follow: the view stays as it is.
    if (playerList.empty()) return;
    // From a fixed view, say -2, Lock goes to player 0; with two players the next presses give 1,
    // then 0 again.
    currentPlayer = currentPlayer < 0 ? 0 : currentPlayer + 1;
    if (currentPlayer >= static_cast<int>(playerList.size())) currentPlayer = 0;
    Follow(playerList[currentPlayer]);
}
