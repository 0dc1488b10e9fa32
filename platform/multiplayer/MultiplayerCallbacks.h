#pragma once
// What the multiplayer client reports, as overridable no-op handlers. An object registers with
// MultiplayerClient::AddCallbackTarget (a NetworkedComponent does so by itself) and is called from the
// client's per-frame service, on the engine's thread. It unregisters itself when destroyed.
//
//   class Lobby : public net::MultiplayerCallbacks {
//       void ConnectedToService() override { client.JoinLobby({"Lobby", LobbyType::Default}); }
//   };
#include <string>
#include <vector>

#include "platform/core/Json.h"
#include "platform/multiplayer/Protocol.h"

namespace platform::net {

class MultiplayerClient;
class NetPlayer;

enum class DisconnectCause { ClientDisconnect, ConnectionLost, ClosedByRoomHost };

class MultiplayerCallbacks {
public:
    MultiplayerCallbacks() = default;
    MultiplayerCallbacks(const MultiplayerCallbacks&) {}
    MultiplayerCallbacks& operator=(const MultiplayerCallbacks&) { return *this; }
    virtual ~MultiplayerCallbacks();

    // Connection.
    virtual void OnConnected() {}
    virtual void ConnectedToService() {}
    virtual void OnDisconnected(DisconnectCause) {}
    // One report per failed attempt, with an ErrorCode.
    virtual void ConnectFailed(int /*code*/) {}

    // Lobbies.
    virtual void LobbyJoined() {}
    virtual void LobbyLeft() {}
    virtual void RoomListChanged(const std::vector<RoomInfo>&) {}
    virtual void FriendListChanged(const std::vector<FriendInfo>&) {}

    // Rooms. The creator hears RoomCreated before RoomJoined.
    virtual void RoomCreated() {}
    virtual void RoomCreateFailed(int /*code*/, const std::string& /*message*/) {}
    virtual void RoomJoined() {}
    virtual void RoomJoinFailed(int /*code*/, const std::string& /*message*/) {}
    virtual void AnyRoomJoinFailed(int /*code*/, const std::string& /*message*/) {}
    virtual void RoomLeft() {}
    virtual void PlayerArrived(const NetPlayer&) {}
    virtual void PlayerDeparted(const NetPlayer&) {}
    virtual void RoomHostChanged(const NetPlayer& /*newMaster*/) {}
    virtual void RoomPropertiesChanged(const Json& /*changed*/) {}
    virtual void PlayerPropertiesChanged(const NetPlayer&, const Json& /*changed*/) {}

    // Whether reports reach this object now (a component answers whether it is active and enabled).
    virtual bool ReceivesCallbacks() const { return true; }

private:
    friend class MultiplayerClient;
    MultiplayerClient* registeredWith_ = nullptr;
};

}  // namespace platform::net
