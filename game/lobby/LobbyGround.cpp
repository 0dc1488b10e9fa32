/*
 * Binds the collider's press message to a handler that finds the own avatar's controller by name.
 * While the handle is empty each press searches again, so a press before the avatar exists does
 * nothing and a later one still walks; the controller's Move does the walking itself.
 */
#include "game/lobby/LobbyGround.h"

#include <string>

#include "game/lobby/LobbyPlayerController.h"
#include "platform/engine/ColliderPointer.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/multiplayer/MultiplayerClient.h"

void LobbyGround::DeclareOperations(platform::OperationTable& ops) {
    ops.Add(platform::ColliderPointer::kPressMessage, &LobbyGround::WhenPointerDown);
}

void LobbyGround::WhenPointerDown() {
    if (!lobbyPlayerControllerScript) {
        const int actor = platform::net::MultiplayerClient::Get().LocalPlayer().ActorNumber();
        if (platform::SceneObject* own = platform::Scenes().Find("User" + std::to_string(actor)))
            if (auto* controller = own->GetComponent<LobbyPlayerController>())
                lobbyPlayerControllerScript = controller->HandleOf<LobbyPlayerController>();
    }
    if (LobbyPlayerController* controller = lobbyPlayerControllerScript.Get()) controller->Move();
}
