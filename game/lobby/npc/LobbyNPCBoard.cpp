/*
 * Keeps a name board on the UI above a followed lobby object. CreateNPCBoard clones it from a
 * template and places it out of view, and AfterUpdate then decides on each run whether to show it.
 * That step looks up the player if needed, tests distance and cover, and converts the point above
 * the followed object from the main camera's screen to the UI camera's world. When a test fails or
 * a camera is missing, the board is parked and tried again on the next run; when the followed
 * object is gone, the board destroys itself.
 */
#include "game/lobby/npc/LobbyNPCBoard.h"

#include <string>

#include "game/data/assets/FileManager.h"
#include "game/fighters/ActionActor.h"
#include "game/fighters/ui/PlayerBoard.h"
#include "game/lobby/npc/LobbyNPCDetector.h"
#include "game/realtime/RelayManager.h"
#include "game/screens/ScreenTemplateTypes.h"
#include "platform/core/Log.h"
#include "platform/engine/Camera.h"
#include "platform/engine/DistortionAndBloom.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TemplateComponents.h"
#include "platform/multiplayer/MultiplayerClient.h"
#include "platform/ui/WidgetCamera.h"
#include "platform/ui/TextLabel.h"

using platform::SceneObject;
using platform::Vector3;

// Returns null, with a warning, if the template is missing. A null followObject is accepted here,
// but such a board is destroyed by its first AfterUpdate.
LobbyNPCBoard* LobbyNPCBoard::CreateNPCBoard(platform::Transform* parent, SceneObject* followObject,
                                             const std::string& npcName) {
    FileManager::TemplatePtr made = FileManager::LoadUI(kTemplate);
    if (!made) {
        platform::Log::Warning(std::string("No lobby NPC board: the UI template \"") + kTemplate + "\" is missing");
        return nullptr;
    }
    SceneObject* object = parent ? platform::Scenes().CloneObjectAsChild(parent->Object(), *made)
                                 : platform::Scenes().CloneObject(*made);
    LobbyNPCBoard* board = object->GetComponent<LobbyNPCBoard>();
    // A template that did not bring the component still works, though its NameLabel is then not
    // linked and the name is not shown.
    if (!board) board = object->AddComponent<LobbyNPCBoard>();
    object->GetTransform().SetLocalScale(Vector3::One());
    // Out of view until the first AfterUpdate finds its real place, so it does not flash at the
    // template's position.
    object->GetTransform().SetPosition({10000, 0, 0});
    board->followObject = followObject ? followObject->GetHandle() : platform::Handle<SceneObject>();
    if (platform::TextLabel* label = board->NameLabel.Get()) label->SetText(npcName);
    return board;
}

// Supplies the builders for two template component types. The board's is registered under the same
// name as its UI template, and an NPC object without an ID in its properties gets 0.
void LobbyNPCBoard::RegisterTemplateType(platform::TemplateComponents& types) {
    types.Register(kTemplate, [](SceneObject& object, const platform::Json& properties,
                                 const platform::AssetResolver&) -> platform::Status {
        auto* board = object.AddComponent<LobbyNPCBoard>();
        ScreenTemplates::Link(object, properties, "NameLabel", board->NameLabel);
        return platform::Success();
    });
    types.Register("LobbyNPCObject", [](SceneObject& object, const platform::Json& properties,
                                        const platform::AssetResolver&) -> platform::Status {
        object.AddComponent<LobbyNPCObject>()->LobbyNPCID = ScreenTemplates::IntOf(properties, "LobbyNPCID", 0);
        return platform::Success();
    });
}

// The board is moved away rather than deactivated, so AfterUpdate goes on running and can bring it
// back.
void LobbyNPCBoard::Park() {
    GetTransform().SetPosition(OutOfScreen);
}

// Searches only while no player is cached; if that object is destroyed the handle empties and the
// search resumes. It needs a connection and the lobby stage, because the object's name is built
// from the local actor number: actor 7 is "User7".
void LobbyNPCBoard::FindPlayer() {
    if (UserPlayerTransform) return;
    platform::net::MultiplayerClient& client = platform::net::MultiplayerClient::Get();
    if (!client.IsConnected() || RelayManager::stageType() != RelayManager::StageType::Lobby) return;
    SceneObject* own = platform::Scenes().Find("User" + std::to_string(client.LocalPlayer().ActorNumber()));
    if (!own) return;
    UserPlayerTransform = own->GetHandle();
    if (ActionActor* fighter = own->GetComponent<ActionActor>())
        UserPlayerActionActor = fighter->HandleOf<ActionActor>();
    // Distance is measured to the root above the followed object, whose local position is also its
    // world position.
    if (SceneObject* followed = followObject.Get()) HostTransform = followed->GetTransform().Root().Object().GetHandle();
}

// With the player, its fighter or the followed object missing there is nothing to test against, so
// the board counts as uncovered. The ray starts at the anchor, but its direction is taken from the
// followed object to the player's chest, or to the player's own position if there is no chest
// target.
bool LobbyNPCBoard::Covered(Vector3 anchor) {
    SceneObject* player = UserPlayerTransform.Get();
    ActionActor* fighter = UserPlayerActionActor.Get();
    SceneObject* followed = followObject.Get();
    if (!player || !fighter || !followed) return false;
    SceneObject* chest = fighter->ChestTarget.Get();
    const Vector3 to = (chest ? chest : player)->GetTransform().Position() - followed->GetTransform().Position();
    return PlayerBoard::BehindScenery(anchor, to, kCoverRayLength, hits_);
}

void LobbyNPCBoard::AfterUpdate() {
    SceneObject* followed = followObject.Get();
    if (!followed) {
        platform::Scenes().Destroy(&Object());
        return;
    }
    FindPlayer();
    // Without a player the range test is skipped, so the board can still be shown. A distance
    // exactly equal to kShowRange also counts as in range.
    if (SceneObject* player = UserPlayerTransform.Get()) {
        SceneObject* host = HostTransform.Get();
        const Vector3 hostAt = host ? host->GetTransform().LocalPosition() : followed->GetTransform().LocalPosition();
        if (Vector3::Distance(player->GetTransform().LocalPosition(), hostAt) > kShowRange) {
            Park();
            return;
        }
    }
    platform::WidgetCamera* ui = platform::WidgetCamera::Main();
    if (!ui) {
        Park();
        return;
    }
    const Vector3 anchor = followed->GetTransform().Position() + Vector3::Up() * kAboveAnchor;
    if (Covered(anchor)) {
        Park();
        return;
    }
    platform::Camera* main = platform::Camera::Main();
    if (!main) {
        Park();
        return;
    }
    Vector3 screen = main->WorldToScreenPoint(anchor);
    // The scene is drawn at a reduced size under the full-screen effect.
    if (auto* effect = main->Object().GetComponent<platform::DistortionAndBloom>();
        effect && effect->resolutionFactor > 0)
        screen *= 1 / effect->resolutionFactor;
    const Vector3 world = ui->ScreenToWorldPoint(screen);
    // Only a point with positive depth is shown, and its z is then set to 0 so that the board lies
    // in the UI plane.
    if (world.z > 0)
        GetTransform().SetPosition({world.x, world.y, 0});
    else
        Park();
}
