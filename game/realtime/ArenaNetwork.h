#pragma once
// The network component of a fighter in a battle: its battle name, its status table and the fighter beside
// it. So far only what the referee's roster and the fighters' state events read; the stream, the remote
// calls and the initialisation from the owner's properties come with the fighter network components.
//
//   if (ArenaNetwork* net = referee->Find("User1")) int hp = net->Status("HP");
#include <string>

#include "platform/engine/Handle.h"
#include "platform/multiplayer/NetValue.h"
#include "platform/multiplayer/NetworkBehaviour.h"

class ActionActor;

class ArenaNetwork : public platform::net::NetworkBehaviour {
public:
    platform::Handle<ActionActor> actionActorScript;
    std::string actorName;
    platform::net::IntTable actorStatus;

    // The status value, 0 when the table lacks it.
    int32_t Status(const std::string& key) const {
        auto it = actorStatus.find(key);
        return it == actorStatus.end() ? 0 : it->second;
    }

protected:
    void Awake() override;
};
