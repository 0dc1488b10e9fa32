// Wounds, stuns, knock-backs, deaths, counters, clip events and social animations.
#include "game/fighters/ActionActor.h"

#include "platform/engine/NamedOperations.h"

void ActionActor::DeclareReactionOperations(platform::OperationTable& ops) {
    ops.Add("SetWound", &ActionActor::SetWound);
    ops.Add("SetStun", &ActionActor::SetStun);
    ops.Add("CB_CameraShake", &ActionActor::CB_CameraShake);
    ops.Add("CB_Dead", &ActionActor::CB_Dead);
    ops.Add("CB_Idle", &ActionActor::CB_Idle);
    ops.Add("CB_Dash", &ActionActor::CB_Dash);
    ops.Add("CB_Back", &ActionActor::CB_Back);
    ops.Add("CB_Hit", &ActionActor::CB_Hit);
    ops.Add("CB_PreAttack", &ActionActor::CB_PreAttack);
    ops.Add("CB_PostAttack", &ActionActor::CB_PostAttack);
    ops.Add("CB_Move", &ActionActor::CB_Move);
    ops.Add("CB_WeaponVisable", &ActionActor::CB_WeaponVisable);
    ops.Add("CB_CounterStart", &ActionActor::CB_CounterStart);
    ops.Add("CB_CounterEnd", &ActionActor::CB_CounterEnd);
    ops.Add("DoSocial", &ActionActor::DoSocial);
}

void ActionActor::SetWound(float) {}
void ActionActor::SetStun(float) {}
void ActionActor::CB_K(platform::Vector3, float) {}
void ActionActor::KnockDownAlong(platform::Vector3, float) {}
void ActionActor::CB_CameraShake(float) {}
void ActionActor::CB_Dead() {}
void ActionActor::CB_Idle() {}
void ActionActor::CB_Dash(float) {}
void ActionActor::CB_Back(float) {}
void ActionActor::CB_Hit(float) {}
void ActionActor::CB_PreAttack() {}
void ActionActor::CB_PostAttack() {}
void ActionActor::CB_Move() {}
void ActionActor::CB_WeaponVisable(int) {}
void ActionActor::CB_CounterStart() {}
void ActionActor::CB_CounterEnd() {}
bool ActionActor::CheckKnockDonw() {
    return false;
}
void ActionActor::DoSocial(int) {}
