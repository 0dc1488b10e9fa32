#include "game/realtime/ArenaNetwork.h"

#include "game/fighters/ActionActor.h"
#include "platform/engine/NamedOperations.h"

void ArenaNetwork::Awake() {
    if (auto* fighter = Object().GetComponent<ActionActor>()) {
        actionActorScript = fighter->HandleOf<ActionActor>();
        fighter->isControllable = false;
    }
}

void ArenaNetwork::OnEnable() {
    firstTake = true;
}

void ArenaNetwork::Update() {}

void ArenaNetwork::DeclareOperations(platform::OperationTable& ops) {
    ops.Add("CancelSkill", &ArenaNetwork::CancelSkill);
    ops.Add("CB_Dead", &ArenaNetwork::CB_Dead);
    ops.Add("Arena_SkillQ", &ArenaNetwork::Arena_SkillQ);
    ops.Add("Arena_SkillW", &ArenaNetwork::Arena_SkillW);
    ops.Add("Arena_SkillE", &ArenaNetwork::Arena_SkillE);
    ops.Add("Arena_SkillR", &ArenaNetwork::Arena_SkillR);
    ops.Add("Arena_SkillT", &ArenaNetwork::Arena_SkillT);
    ops.Add("Arena_Sing", &ArenaNetwork::Arena_Sing);
    ops.Add("Arena_CastSongSkill", &ArenaNetwork::Arena_CastSongSkill);
    ops.Add("Arena_CancelSkill", &ArenaNetwork::Arena_CancelSkill);
}

void ArenaNetwork::CB_Q(platform::Transform&, int, int) {}
void ArenaNetwork::CB_W(platform::Transform&, int, int) {}
void ArenaNetwork::CB_E(platform::Transform&, int, int) {}
void ArenaNetwork::CB_R(platform::Transform&, int, int) {}
void ArenaNetwork::CB_T(platform::Transform&, int, int) {}
void ArenaNetwork::CB_Sing(platform::Transform&, int) {}
void ArenaNetwork::CB_CastSongSkill(int, int) {}
void ArenaNetwork::CancelSkill() {}
void ArenaNetwork::Arena_SkillQ(const platform::net::RemoteCall&) {}
void ArenaNetwork::Arena_SkillW(const platform::net::RemoteCall&) {}
void ArenaNetwork::Arena_SkillE(const platform::net::RemoteCall&) {}
void ArenaNetwork::Arena_SkillR(const platform::net::RemoteCall&) {}
void ArenaNetwork::Arena_SkillT(const platform::net::RemoteCall&) {}
void ArenaNetwork::Arena_Sing(const platform::net::RemoteCall&) {}
void ArenaNetwork::Arena_CastSongSkill(const platform::net::RemoteCall&) {}
void ArenaNetwork::Arena_CancelSkill(const platform::net::RemoteCall&) {}
void ArenaNetwork::CB_Dead() {}
void ArenaNetwork::OnSerializeView(platform::net::NetworkStream&, const platform::net::MessageInfo&) {}
void ArenaNetwork::AddMiniMapMarker() {}
