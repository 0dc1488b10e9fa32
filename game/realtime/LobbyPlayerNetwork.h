#pragma once
// The network component of an avatar in the 3D lobby, which a lobby model's view observes alone. So far
// only the flag for the first stream packet; the stream itself comes with the lobby avatar component.
#include "platform/multiplayer/NetworkBehaviour.h"

class LobbyPlayerNetwork : public platform::net::NetworkBehaviour {
public:
    bool firstTake = true;
};
