#pragma once
// The lobby test scene's own connection ("97_LobbyTest"): connects, joins the service's unnamed
// default lobby, then joins or creates the room "KX2017" and loads the test scene for its members.
// The game's own scenes use the realtime manager instead.
#include "platform/multiplayer/NetworkedComponent.h"

class LobbyNetwork : public platform::net::NetworkedComponent {
public:
    static constexpr const char* kRoomName = "KX2017";
    static constexpr const char* kSceneName = "97_LobbyTest";

    void ConnectedToService() override;
    void LobbyJoined() override;
    void RoomCreated() override;
    void RoomJoined() override;
    void RoomCreateFailed(int code, const std::string& message) override;
    void RoomJoinFailed(int code, const std::string& message) override;
    void AnyRoomJoinFailed(int code, const std::string& message) override;
    void OnDisconnected(platform::net::DisconnectCause cause) override;
    void ConnectFailed(int code) override;

protected:
    void WhenWoken() override;
};
