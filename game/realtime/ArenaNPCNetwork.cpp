/*
 * Sets up a computer-controlled fighter from one table row. The steps run from the name to the
 * status table and terms, then to the referee, the fighter and the view. A missing row, referee or
 * fighter is logged and ends the run there, with the earlier steps left in place. The view id must
 * be set beforehand, because the name is built from it.
 */
#include "game/realtime/ArenaNPCNetwork.h"

#include "game/arena/ArenaReferee.h"
#include "game/data/tables/NPCData.h"
#include "game/fighters/ActionActor.h"
#include "platform/core/Log.h"

void ArenaNPCNetwork::Init(int NPCID) {
    platform::net::SyncedView* view = View();
    actorName = "NPC" + std::to_string(view ? view->ViewID() : 0);
    Object().SetName(actorName);

    const NPCData::NPCDataInfo* row = NPCData::GetInstance().GetNPCDataInfo(NPCID);
    if (!row) {
        platform::Log::Error("ArenaNPCNetwork.Init of " + actorName + ": no NPC row " +
                             std::to_string(NPCID));
        return;
    }
    // The whole table is replaced, so nothing from an earlier use remains. SP starts at half, cut
    // to an integer: a maxSP of 7 gives 3.
    actorStatus = {{"MaxHP", row->maxHP},         {"HP", row->maxHP},
                   {"MaxSP", row->maxSP},         {"SP", row->maxSP / 2},
                   {"MaxShield", row->maxShield}, {"Shield", row->maxShield}};
    Atk = row->atk;
    AtkAlpha = row->atkAlpha;
    AtkBeta = row->atkBeta;
    AtkGamma = row->atkGamma;
    Def = row->def;
    DefAlpha = row->defAlpha;
    DefBeta = row->defBeta;
    DefGamma = row->defGamma;
    PSkill = row->passiveSet;

    ArenaReferee* referee = ArenaReferee::Instance();
    if (!referee) {
        platform::Log::Error("ArenaNPCNetwork.Init of " + actorName + ": no referee");
        return;
    }
    referee->RegisterActor(actorName, this);

    ActionActor* fighter = actionActorScript.Get();
    if (!fighter) {
        platform::Log::Error("ArenaNPCNetwork.Init of " + actorName + ": no fighter");
        return;
    }
    fighter->myTeam = row->team;
    fighter->myClass = 0;
    fighter->isNPC = true;
    fighter->IsBoss = row->isBoss;
    fighter->SkillID_Q = row->skillID_Q;
    fighter->SkillID_W = row->skillID_W;
    fighter->SkillID_E = row->skillID_E;
    fighter->SkillID_R = row->skillID_R;
    fighter->SkillID_T = row->skillID_T;
    // A reused fighter may still hold other levels, so all five are set.
    fighter->SkillLV_Q = fighter->SkillLV_W = fighter->SkillLV_E = fighter->SkillLV_R = fighter->SkillLV_T =
        1;
    fighter->NPCID = NPCID;
    fighter->moveSpeed = row->moveSpeed;

    // This component's packet is the view's whole stream.
    if (view) {
        view->ClearObserved();
        view->AddObserved(this);
    }
    AddMiniMapMarker();
}
