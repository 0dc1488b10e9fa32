#pragma once
// The base of a scene component that takes part in the realtime service: it reaches the network
// view of its object and receives the multiplayer client's reports while it is active and enabled.
//
//   class Arena : public NetworkedComponent {
//       void PlayerDeparted(const NetPlayer& p) override { ... }
//       static void DeclareOperations(OperationTable& ops) { ops.Add("Arena_Chat", &Arena::Arena_Chat); }
//       void Arena_Chat(const RemoteCall& call);
//   };
#include "platform/engine/SceneObject.h"
#include "platform/multiplayer/MultiplayerCallbacks.h"
#include "platform/multiplayer/MultiplayerClient.h"
#include "platform/multiplayer/SyncedView.h"

namespace platform::net {

class NetworkedComponent : public Component, public MultiplayerCallbacks {
public:
    NetworkedComponent() { Register(); }
    NetworkedComponent(const NetworkedComponent& other) : Component(other), MultiplayerCallbacks(other) {
        Register();
    }

    // The view on this object; null when it has none.
    SyncedView* View() const { return Object().GetComponent<SyncedView>(); }
    bool ReceivesCallbacks() const override { return !IsDestroyed() && IsActiveAndEnabled(); }

private:
    void Register() {
        if (Engine* engine = Engine::Current()) MultiplayerClient::Of(*engine).AddCallbackTarget(this);
    }
};

}  // namespace platform::net
