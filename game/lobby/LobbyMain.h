#pragma once
// The 3D lobby's controller, registered while the lobby scene is loaded. For now what the realtime
// manager needs of it: the instance, and the two steps run when a social room is entered (the own
// player published, the other members taken in); and what the settings screen needs: the limit of other
// players drawn; and the avatars: the own one built at the remembered position, the other members' built
// from their "ViewID" and "MyJson", rebuilt when one of them says "Lobby_UpdatePlayer".
#include <map>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/Task.h"
#include "platform/multiplayer/NetworkBehaviour.h"

namespace platform {
class Scene;
}

namespace platform::net {
class RemoteCall;
}

class LobbyMain : public platform::net::NetworkBehaviour {
public:
    // Null outside the 3D lobby.
    static LobbyMain* Instance();
    static constexpr int kSceneViewID = 1;
    // The lobby scene: the object "LobbyMain" with its network view and this controller.
    static void BuildScene(platform::Scene& scene);

    bool CanMove = true;
    bool CanLook = true;
    // The lobby's message box; the other avatars' boards go beside it.
    platform::Handle<class MsgBoxPanel> msgBoxPanel;

    // On entering a social room: a network view id for the own avatar, published as "ViewID" with the
    // avatar map as "MyJson".
    void InitMyPlayer();
    // The members of the room that carry "ViewID" and "MyJson", in actor order; each one not shown yet
    // gets its avatar.
    void InitOtherPlayers();
    // Publishes "ViewID" and "MyJson"; the first time builds the own avatar in lobby form at the
    // remembered lobby position; then tells the others through the lobby's own view.
    void UpdateMyPlayer();
    // Another member's avatar from its avatar map, on its view id; null when the map builds nothing.
    platform::SceneObject* CreatePlayer(int actorNumber, const std::string& avatarJson, int viewID);
    // The sender's shown avatar goes; the shown players are built again 0.1 s later.
    void Lobby_UpdatePlayer(const platform::net::RemoteCall& call);
    static void DeclareOperations(platform::OperationTable& ops);

    // The limit of other players drawn.
    int VisiblePlayerCount() const { return visiblePlayerCount_; }
    void OnVisiblePlayerCountChanged(int visiblePlayerCount);

    // Leaves the headquarters: disconnects from the realtime service, whose disconnection brings the
    // room back.
    void BackToMyRoom();
    // Losing the connection, or failing to connect, reloads the room with "ArenaDisconnect" in its box.
    void OnDisconnected(platform::net::DisconnectCause cause) override;
    void OnFailedToConnect(int code) override;

    // What the last InitMyPlayer allocated (0 before).
    int myViewID = 0;
    std::vector<int> shownActors;
    platform::Handle<platform::SceneObject> myPlayer;
    // Shown avatars by actor number.
    std::map<int, platform::Handle<platform::SceneObject>> otherPlayers;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    platform::Task RebuildOtherPlayers();
    void RemoveOtherPlayer(int actorNumber);

    int visiblePlayerCount_ = 0;
};
