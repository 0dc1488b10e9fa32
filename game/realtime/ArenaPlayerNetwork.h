#pragma once
// The network component of a player's fighter in a battle, which the base bodies' view observes. `Init`
// names the fighter after its owner, fills its status table and copies the owner's properties into it.
//
//   avatar->GetComponent<platform::net::SyncedView>()->SetViewID(viewId);
//   avatar->GetComponent<ArenaPlayerNetwork>()->Init();
#include "game/realtime/ArenaNetwork.h"

class ArenaPlayerNetwork : public ArenaNetwork {
public:
    // Needs the view's id and owner set and the owner's properties published; a missing property is
    // logged and ends the set-up there.
    void Init();
};
