#pragma once
// The 3D lobby's controller, as far as the settings screen needs it: the registered instance and the
// limit of other players drawn. The lobby scene itself is not built yet, so no avatars are drawn.
//
//   if (LobbyMain* lobby = LobbyMain::Instance()) lobby->OnVisiblePlayerCountChanged(15);
#include "platform/engine/Component.h"

class LobbyMain : public platform::Component {
public:
    // Registered when its object wakes; null when the 3D lobby is not loaded.
    static LobbyMain* Instance();

    // The limit of other players drawn.
    int VisiblePlayerCount() const { return visiblePlayerCount_; }
    void OnVisiblePlayerCountChanged(int visiblePlayerCount);

protected:
    void Awake() override;

private:
    int visiblePlayerCount_ = 0;
};
