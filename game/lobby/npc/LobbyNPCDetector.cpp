/*
 * Turns trigger contacts into enter and exit calls on the registered LobbyNPCManager, passing only
 * the id held by the touched marker. Update has to find the avatar by name first; until then the
 * volume stays where it was put. A contact without a marker, or one that comes while no manager is
 * registered, is dropped.
 */
#include "game/lobby/npc/LobbyNPCDetector.h"

#include <string>

#include "game/lobby/npc/LobbyNPCManager.h"
#include "platform/engine/Collider.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/multiplayer/MultiplayerClient.h"

namespace {

LobbyNPCObject* MarkerOf(platform::Collider* other) {
    return other ? other->Object().GetComponent<LobbyNPCObject>() : nullptr;
}

}  // namespace

void LobbyNPCDetector::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("WhenTriggerEntered", &LobbyNPCDetector::WhenTriggerEntered);
    ops.Add("WhenTriggerLeft", &LobbyNPCDetector::WhenTriggerLeft);
}

void LobbyNPCDetector::WhenWoken() {
    transformCached = Object().GetHandle();
}

void LobbyNPCDetector::Update() {
    // The search by name runs only while no avatar is held, so a successful find is not repeated
    // each frame.
    if (!PlayerTransform) {
        platform::net::MultiplayerClient& client = platform::net::MultiplayerClient::Get();
        if (!client.IsConnected()) return;
        platform::SceneObject* own =
            platform::Scenes().Find("User" + std::to_string(client.LocalPlayer().ActorNumber()));
        if (!own) return;
        PlayerTransform = own->GetHandle();
    }
    platform::SceneObject* player = PlayerTransform.Get();
    platform::SceneObject* self = transformCached.Get();
    // Local positions are copied, so the two coincide in the world only while their parents share
    // the same space.
    if (player && self) self->GetTransform().SetLocalPosition(player->GetTransform().LocalPosition());
}

void LobbyNPCDetector::WhenTriggerEntered(platform::Collider* other) {
    LobbyNPCObject* marker = MarkerOf(other);
    LobbyNPCManager* manager = LobbyNPCManager::GetInstance();
    if (marker && manager) manager->LobbyNPCEnter(marker->LobbyNPCID);
}

void LobbyNPCDetector::WhenTriggerLeft(platform::Collider* other) {
    LobbyNPCObject* marker = MarkerOf(other);
    LobbyNPCManager* manager = LobbyNPCManager::GetInstance();
    if (marker && manager) manager->LobbyNPCExit(marker->LobbyNPCID);
}
