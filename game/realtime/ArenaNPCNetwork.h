#pragma once
// The network component of a computer-controlled fighter, owned by the master client through a scene
// view. `Init` names the fighter after its view, fills its status table and copies the NPC row into it.
//
//   npc->GetComponent<platform::net::SyncedView>()->SetViewID(sceneViewId);
//   npc->GetComponent<ArenaNPCNetwork>()->Init(npcId);
#include <vector>

#include "game/realtime/ArenaNetwork.h"

class ArenaNPCNetwork : public ArenaNetwork {
public:
    // Attack and defence terms from the NPC row; the damage rule reads them in place of a player's
    // "Arena_Atk" … "Arena_DefGamma" properties.
    int Atk = 0, AtkAlpha = 0, AtkBeta = 0, AtkGamma = 0;
    int Def = 0, DefAlpha = 0, DefBeta = 0, DefGamma = 0;
    // The row's passive ids.
    std::vector<int> PSkill;

    // The caller has checked that the row exists; a missing one is logged and ends the set-up.
    void Init(int NPCID);
};
