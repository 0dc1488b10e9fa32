#pragma once
// What the multiplayer client reports, as overridable no-op handlers. An object registers with
// MultiplayerClient::AddCallbackTarget (a NetworkBehaviour does so by itself) and is called from the
// client's per-frame service, on the engine's thread. It unregisters itself when destroyed.
//
//   class Lobby : public net::MultiplayerCallbacks {
//       void OnConnectedToMaster() override { client.JoinLobby({"Lobby", LobbyType::Default}); }
//   };
#include <string>
#include <vector>

#include "platform/core/Json.h"
#include "platform/multiplayer/Protocol.h"

namespace platform::net {

class MultiplayerClient;
class NetPlayer;

enum class DisconnectCause { ClientDisconnect, ConnectionLost, ClosedByMasterClient };

class MultiplayerCallbacks {
public:
    MultiplayerCallbacks() = default;
    MultiplayerCallbacks(const MultiplayerCallbacks&) {}
    MultiplayerCallbacks& operator=(const MultiplayerCallbacks&) { return *this; }
    virtual ~MultiplayerCallbacks();

    // Connection.
    virtual void OnConnected() {}
    virtual void OnConnectedToMaster() {}
    virtual void OnDisconnected(DisconnectCause) {}
    // One report per failed attempt, with an ErrorCode.
    virtual void OnFailedToConnect(int /*code*/) {}

    // Lobbies.
    virtual void OnJoinedLobby() {}
    virtual void OnLeftLobby() {}
    virtual void OnRoomListUpdate(const std::vector<RoomInfo>&) {}
    virtual void OnFriendListUpdate(const std::vector<FriendInfo>&) {}

    // Rooms. The creator hears OnCreatedRoom before OnJoinedRoom.
    virtual void OnCreatedRoom() {}
    virtual void OnCreateRoomFailed(int /*code*/, const std::string& /*message*/) {}
    virtual void OnJoinedRoom() {}
    virtual void OnJoinRoomFailed(int /*code*/, const std::string& /*message*/) {}
    virtual void OnJoinRandomFailed(int /*code*/, const std::string& /*message*/) {}
    virtual void OnLeftRoom() {}
    virtual void OnPlayerEnteredRoom(const NetPlayer&) {}
    virtual void OnPlayerLeftRoom(const NetPlayer&) {}
    virtual void OnMasterClientSwitched(const NetPlayer& /*newMaster*/) {}
    virtual void OnRoomPropertiesUpdate(const Json& /*changed*/) {}
    virtual void OnPlayerPropertiesUpdate(const NetPlayer&, const Json& /*changed*/) {}

    // Whether reports reach this object now (a component answers whether it is active and enabled).
    virtual bool ReceivesCallbacks() const { return true; }

private:
    friend class MultiplayerClient;
    MultiplayerClient* registeredWith_ = nullptr;
};

}  // namespace platform::net
