#pragma once
// The network component of a player's fighter in a battle. So far its place on the base bodies and the flag
// for the first stream packet; its initialisation from the owner's properties and its stream come with the
// fighter network components.
#include "game/realtime/ArenaNetwork.h"

class ArenaPlayerNetwork : public ArenaNetwork {
public:
    // True until the first stream packet after the component was enabled has been read.
    bool firstTake = true;
};
