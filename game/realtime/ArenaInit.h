#pragma once
// The battle test scene's bootstrap: loads the master data from the device, names the player and
// publishes battle properties from the local player profile ("PlayerProfile.txt"), connects to the
// realtime service on its own, joins any listed room or else joins or creates a test room, and has
// the room load "93_ArenaTest". The game's own road into a battle is the realtime manager.
#include <optional>

#include "platform/core/Json.h"
#include "platform/multiplayer/NetworkedComponent.h"

class ArenaInit : public platform::net::NetworkedComponent {
public:
    static constexpr const char* kSceneName = "93_ArenaTest";
    static constexpr int kMaxPlayers = 10;

    // The property set of the test road, from the profile and the tables; empty (with an error logged)
    // when a profile key is missing or not a number, or a piece names no row.
    static std::optional<platform::Json> BuildProperties();

    void ConnectedToService() override;
    void LobbyJoined() override;
    void RoomListChanged(const std::vector<platform::net::RoomInfo>& rooms) override;
    void RoomJoinFailed(int code, const std::string& message) override;
    void AnyRoomJoinFailed(int code, const std::string& message) override;
    void RoomCreateFailed(int code, const std::string& message) override;
    void RoomCreated() override;
    void RoomJoined() override;
    void OnDisconnected(platform::net::DisconnectCause cause) override;
    void ConnectFailed(int code) override;

protected:
    void WhenWoken() override;
    void Start() override;

private:
    void PublishProperties();
    void JoinOrCreateTestRoom();
};
