/*
 * Drives a chain of network callbacks in which each success starts the next step: waking connects,
 * the connection joins the lobby, and the lobby joins or creates the room. The client that creates
 * the room loads the scene, and automatic scene sync brings the other members along. Failures are
 * only logged, so the chain stops where one occurs.
 */
#include "game/realtime/LobbyNetwork.h"

#include "platform/core/Log.h"
#include "platform/engine/Engine.h"

namespace {

using platform::net::MultiplayerClient;

MultiplayerClient& Client() {
    return MultiplayerClient::Get();
}

void Report(const std::string& text) {
    platform::Log::Info("[LobbyNetwork] " + text);
}

}  // namespace

void LobbyNetwork::WhenWoken() {
    MultiplayerClient& client = Client();
    // Lets members who join follow the creator's level load; RoomJoined itself loads nothing.
    client.SetAutomaticallySyncScene(true);
    // Connects only from the initial state, so a client already connecting or connected is left
    // alone.
    if (client.State() == platform::net::ClientState::PeerCreated) client.ConnectToService("0.1");
    // Keeps a nickname that is already set. The random number is not checked against other guests,
    // so two may share a name.
    if (client.NickName().empty())
        client.SetNickName("Guest" + std::to_string(platform::Engine::Require().Random().Range(1, 9999)));
}

void LobbyNetwork::ConnectedToService() {
    Report("ConnectedToService");
    Client().JoinLobby();
}

void LobbyNetwork::LobbyJoined() {
    Report("LobbyJoined");
    platform::net::RoomOptions options;
    options.maxPlayers = 10;
    const platform::net::LobbyRef lobby;
    Client().JoinRoomCreatingIfMissing(kRoomName, options, &lobby);
}

// Runs on the creating client alone, so the level is loaded once for the room.
void LobbyNetwork::RoomCreated() {
    Report("RoomCreated");
    Client().LoadLevel(kSceneName);
}

void LobbyNetwork::RoomJoined() {
    Report("RoomJoined");
}

void LobbyNetwork::RoomCreateFailed(int code, const std::string& message) {
    Report("RoomCreateFailed: " + std::to_string(code) + " " + message);
}

void LobbyNetwork::RoomJoinFailed(int code, const std::string& message) {
    Report("RoomJoinFailed: " + std::to_string(code) + " " + message);
}

void LobbyNetwork::AnyRoomJoinFailed(int code, const std::string& message) {
    Report("AnyRoomJoinFailed: " + std::to_string(code) + " " + message);
}

void LobbyNetwork::OnDisconnected(platform::net::DisconnectCause) {
    Report("OnDisconnected");
}

void LobbyNetwork::ConnectFailed(int code) {
    Report("ConnectFailed: " + std::to_string(code) + " " + Client().ServerAddress());
}
