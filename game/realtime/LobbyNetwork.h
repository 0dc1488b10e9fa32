#pragma once
// The lobby test scene's own connection ("97_LobbyTest"): connects, joins the service's unnamed
// default lobby, then joins or creates the room "KX2017" and loads the test scene for its members.
// The game's own scenes use the realtime manager instead.
#include "platform/multiplayer/NetworkBehaviour.h"

class LobbyNetwork : public platform::net::NetworkBehaviour {
public:
    static constexpr const char* kRoomName = "KX2017";
    static constexpr const char* kSceneName = "97_LobbyTest";

    void OnConnectedToMaster() override;
    void OnJoinedLobby() override;
    void OnCreatedRoom() override;
    void OnJoinedRoom() override;
    void OnCreateRoomFailed(int code, const std::string& message) override;
    void OnJoinRoomFailed(int code, const std::string& message) override;
    void OnJoinRandomFailed(int code, const std::string& message) override;
    void OnDisconnected(platform::net::DisconnectCause cause) override;
    void OnFailedToConnect(int code) override;

protected:
    void WhenWoken() override;
};
