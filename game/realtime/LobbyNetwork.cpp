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
    client.SetAutomaticallySyncScene(true);
    if (client.State() == platform::net::ClientState::PeerCreated) client.ConnectUsingSettings("0.1");
    if (client.NickName().empty())
        client.SetNickName("Guest" + std::to_string(platform::Engine::Require().Random().Range(1, 9999)));
}

void LobbyNetwork::OnConnectedToMaster() {
    Report("OnConnectedToMaster");
    Client().JoinLobby();
}

void LobbyNetwork::OnJoinedLobby() {
    Report("OnJoinedLobby");
    platform::net::RoomOptions options;
    options.maxPlayers = 10;
    const platform::net::TypedLobby lobby;
    Client().JoinOrCreateRoom(kRoomName, options, &lobby);
}

void LobbyNetwork::OnCreatedRoom() {
    Report("OnCreatedRoom");
    Client().LoadLevel(kSceneName);
}

void LobbyNetwork::OnJoinedRoom() {
    Report("OnJoinedRoom");
}

void LobbyNetwork::OnCreateRoomFailed(int code, const std::string& message) {
    Report("OnCreateRoomFailed: " + std::to_string(code) + " " + message);
}

void LobbyNetwork::OnJoinRoomFailed(int code, const std::string& message) {
    Report("OnJoinRoomFailed: " + std::to_string(code) + " " + message);
}

void LobbyNetwork::OnJoinRandomFailed(int code, const std::string& message) {
    Report("OnJoinRandomFailed: " + std::to_string(code) + " " + message);
}

void LobbyNetwork::OnDisconnected(platform::net::DisconnectCause) {
    Report("OnDisconnected");
}

void LobbyNetwork::OnFailedToConnect(int code) {
    Report("OnFailedToConnect: " + std::to_string(code) + " " + Client().ServerAddress());
}
