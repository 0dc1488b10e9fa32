#pragma once
// The 3D lobby's controller, registered while the lobby scene is loaded. For now what the realtime
// manager needs of it: the instance, and the two steps run when a social room is entered (the own
// player published, the other members taken in); and what the settings screen needs: the limit of other
// players drawn. The lobby scene itself comes later, so no avatars are drawn yet.
#include <vector>

#include "platform/engine/Component.h"

class LobbyMain : public platform::Component {
public:
    // Null outside the 3D lobby.
    static LobbyMain* Instance();

    bool CanMove = true;
    bool CanLook = true;
    // The lobby's message box; the other avatars' boards go beside it.
    platform::Handle<class MsgBoxPanel> msgBoxPanel;

    // On entering a social room: a network view id for the own avatar, published as "ViewID" with the
    // avatar map as "MyJson".
    void InitMyPlayer();
    // The members of the room that carry "ViewID" and "MyJson", in actor order.
    void InitOtherPlayers();

    // The limit of other players drawn.
    int VisiblePlayerCount() const { return visiblePlayerCount_; }
    void OnVisiblePlayerCountChanged(int visiblePlayerCount);

    // What the last InitMyPlayer allocated (0 before).
    int myViewID = 0;
    std::vector<int> shownActors;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    int visiblePlayerCount_ = 0;
};
