#pragma once
// The base of a scene component that takes part in the realtime service: it reaches the network
// view of its object and receives the multiplayer client's reports while it is active and enabled.
//
//   class Arena : public NetworkBehaviour {
//       void OnPlayerLeftRoom(const NetPlayer& p) override { ... }
//       static void DeclareOperations(OperationTable& ops) { ops.Add("Arena_Chat", &Arena::Arena_Chat); }
//       void Arena_Chat(const RemoteCall& call);
//   };
#include "platform/engine/SceneObject.h"
#include "platform/multiplayer/MultiplayerCallbacks.h"
#include "platform/multiplayer/MultiplayerClient.h"
#include "platform/multiplayer/NetworkView.h"

namespace platform::net {

class NetworkBehaviour : public Component, public MultiplayerCallbacks {
public:
    NetworkBehaviour() { Register(); }
    NetworkBehaviour(const NetworkBehaviour& other) : Component(other), MultiplayerCallbacks(other) {
        Register();
    }

    // The view on this object; null when it has none.
    NetworkView* View() const { return Object().GetComponent<NetworkView>(); }
    bool ReceivesCallbacks() const override { return !IsDestroyed() && IsActiveAndEnabled(); }

private:
    void Register() {
        if (Engine* engine = Engine::Current()) MultiplayerClient::Of(*engine).AddCallbackTarget(this);
    }
};

}  // namespace platform::net
