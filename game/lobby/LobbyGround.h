#pragma once
// The 3D lobby's floor: a press of the pointer on its collider walks the own avatar ("User" + the local
// actor number) there through the avatar's LobbyPlayerController, found on the first press and kept.
// An own avatar without one moves only by the stick.
//
//   floor->SetTag(LobbyPlayerController::kGroundTag);
//   floor->AddComponent<platform::BoxCollider>()->size = {40, 0.1f, 40};
//   floor->AddComponent<LobbyGround>();
#include "platform/engine/Component.h"
#include "platform/engine/CopyMembers.h"
#include "platform/engine/Handle.h"
#include "platform/engine/NamedOperations.h"

class LobbyPlayerController;

class LobbyGround : public platform::Component {
public:
    platform::Handle<LobbyPlayerController> lobbyPlayerControllerScript;
    static constexpr auto CopyMembers() { return platform::CopyFresh(&LobbyGround::lobbyPlayerControllerScript); }

    // The pointer went down on the floor.
    void WhenPointerDown();
    static void DeclareOperations(platform::OperationTable& ops);
};
