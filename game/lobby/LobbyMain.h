#pragma once
// The controller of the 3D lobby "8_Lobby", loaded over the player's room. It joins a social room
// "Lobby" + n, publishes the own avatar as the player properties "ViewID" and "MyJson", tells the others
// with "Lobby_UpdatePlayer", and draws the other members, friends first, up to the visible-player limit,
// on bare models taken from the scene's pool and dressed from their avatar maps (no avatar of another
// player is made or destroyed while the lobby runs, apart from pool growth). It lists the social rooms
// with their counts and moves the player between them; every disconnection reloads the room.
// A member's "ViewID", "MyJson" and "UID" are peer input: a value of the wrong kind, a map that does
// not read, or a view id that the member does not own draws nobody and is logged.
//
//   LobbyMain::Instance()->UpdateMyPlayer();                     // after the worn set changed
//   LobbyMain::Instance()->OnVisiblePlayerCountChanged(6);
#include <map>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/Task.h"
#include "platform/multiplayer/NetworkedComponent.h"

namespace platform {
class CameraRig;
class Scene;
class TextLabel;
}  // namespace platform

namespace platform::net {
class RemoteCall;
}

class FollowTargetFixed;
class LobbyView;
class MsgBoxPanel;
class ServerResponseObject;

class LobbyMain : public platform::net::NetworkedComponent {
public:
    static constexpr int kSceneViewID = 1;
    static constexpr const char* kFemalePreload = "Female_Avatar_Preload";
    static constexpr const char* kMalePreload = "Male_Avatar_Preload";
    static constexpr const char* kBoardTemplate = "PlayerBoard2";
    static constexpr const char* kBackground = "000";
    // Where a free copy waits.
    static constexpr float kParked = 100;

    // Null outside the 3D lobby.
    static LobbyMain* Instance();
    // The lobby scene: its pool, camera and anchor, message box, room list and action button, and the
    // object "LobbyMain" with its network view and this controller.
    static void BuildScene(platform::Scene& scene);

    bool CanMove = true;
    bool CanLook = true;
    // The lobby's message box; the other avatars' boards go beside it.
    platform::Handle<MsgBoxPanel> msgBoxPanel;
    platform::Handle<LobbyView> lobbyView;
    platform::Handle<platform::TextLabel> lobbyNameLabel;
    platform::Handle<platform::SceneObject> lobbyNPCActionGO;
    platform::Handle<platform::TextLabel> lobbyNPCActionLabel;
    platform::Handle<platform::CameraRig> TPCameraController;
    platform::Handle<FollowTargetFixed> followTargetFixed;

    // The own avatar, made on the first join and kept.
    platform::Handle<platform::SceneObject> myPlayer;
    int myViewID = 0;
    // The other players drawn, by actor number.
    std::map<int, platform::Handle<platform::SceneObject>> otherPlayers;
    int limitPlayerNum = 0;
    // Drawn or being built.
    int currentShowPlayers = 0;
    platform::Vector3 originPos{0, 0, 0};
    platform::Quaternion originRot = platform::Quaternion::Identity();
    platform::Handle<platform::SceneObject> femaleBasicAvatar;
    platform::Handle<platform::SceneObject> maleBasicAvatar;

    // On entering a social room: the room's label, a new view id for the own avatar, the avatar
    // published, the router's notice closed.
    void InitMyPlayer();
    // Publishes "ViewID" and "MyJson"; builds the own avatar the first time, else redresses it; then tells
    // the others through the lobby's own view.
    void UpdateMyPlayer();
    // Friends first, then the others, each carrying both keys, up to the limit.
    void InitOtherPlayers();
    // Dresses a free copy for the member; its board only while the copy is still the one recorded.
    platform::Task CreatePlayer(int playerActorID, std::string playerJSON, int playerViewID);
    void RecycleBasicAvatar(int key);
    void DeleteVisiblePlayer(int key);
    void DeleteAllPlayer();
    void Lobby_UpdatePlayer(const platform::net::RemoteCall& call);
    static void DeclareOperations(platform::OperationTable& ops);

    // The limit of other players drawn.
    int VisiblePlayerCount() const { return limitPlayerNum; }
    void OnVisiblePlayerCountChanged(int visiblePlayerCount);

    // Leaves the headquarters: disconnects from the realtime service, whose disconnection brings the
    // room back.
    void BackToMyRoom();

    // The room list.
    void OpenLobbyPanel();
    void UpdateLobbyPanel(std::shared_ptr<ServerResponseObject> response);

    // The action button near a lobby character (its caption the character's name), shown and hidden by
    // the characters' manager; the button opens the first touched character's story.
    void ShowLobbyNPCActionButton(const std::string& lobbyNPCName);
    void CloseLobbyNPCActionButton();
    void LobbyNPCAction();

    // The realtime client's reports.
    void PlayerDeparted(const platform::net::NetPlayer& player) override;
    void RoomLeft() override;
    void PlayerArrived(const platform::net::NetPlayer& player) override;
    void RoomHostChanged(const platform::net::NetPlayer& newMaster) override;
    void OnDisconnected(platform::net::DisconnectCause cause) override;
    void ConnectFailed(int code) override;

protected:
    void WhenWoken() override;
    void Start() override;
    void WhenDestroyed() override;

private:
    // InitOtherPlayers 0.1 s later.
    void RefillLater();
    platform::Task Refill();
    void PreloadBasicAvatar(int gender, const char* name, platform::Handle<platform::SceneObject>& kept);
    // Whether a member may be drawn now: both keys of the right kind, a map that reads, a view id of its
    // own. Logs why not.
    bool Drawable(const platform::net::NetPlayer& player, int& viewID, std::string& avatarJson) const;

    // The builds of the drawn members, and the own avatar's redress, so that a newer one replaces them.
    std::map<int, platform::TaskHandle> builds_;
    platform::TaskHandle redress_;
    // False once the lobby found itself without a connection and went back to the room.
    bool running_ = true;
};
