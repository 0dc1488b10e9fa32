#pragma once
// The lobby's touch volume around the player's own avatar ("User" + the client's actor number), found once
// connected and followed every frame by local position; a character's touch marker entering or leaving
// its trigger goes to the characters' manager.
//
//   SceneObject* detector = scenes.CreateObject("LobbyNPCDetector");
//   detector->AddComponent<platform::SphereCollider>()->isTrigger = true;
//   detector->AddComponent<LobbyNPCDetector>();
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/NamedOperations.h"

namespace platform {
class Collider;
class SceneObject;
}  // namespace platform

// The touch marker on a character's root object.
class LobbyNPCObject : public platform::Component {
public:
    int LobbyNPCID = 0;
};

class LobbyNPCDetector : public platform::Component {
public:
    platform::Handle<platform::SceneObject> transformCached;
    platform::Handle<platform::SceneObject> PlayerTransform;
    static constexpr auto CopyMembers() {
        return platform::CopyFresh(&LobbyNPCDetector::transformCached, &LobbyNPCDetector::PlayerTransform);
    }

    void WhenTriggerEntered(platform::Collider* other);
    void WhenTriggerLeft(platform::Collider* other);
    static void DeclareOperations(platform::OperationTable& ops);

protected:
    void WhenWoken() override;
    void Update() override;
};
