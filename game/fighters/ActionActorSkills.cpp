// The five skill slots: combos, skill points, cooldowns and remote replays.
#include "game/fighters/ActionActor.h"

#include "platform/engine/NamedOperations.h"

void ActionActor::DeclareSkillOperations(platform::OperationTable&) {}

void ActionActor::UseSkill(const std::string&) {}
bool ActionActor::CheckConsumeSP(int) {
    return false;
}
bool ActionActor::ConsumeSP(int) {
    return false;
}
float ActionActor::GetCDTime(const std::string&) {
    return 0;
}
bool ActionActor::ApplySkill(int) {
    return false;
}
void ActionActor::CB_Q(int, int) {}
void ActionActor::CB_W(int, int) {}
void ActionActor::CB_E(int, int) {}
void ActionActor::CB_R(int, int) {}
void ActionActor::CB_T(int, int) {}
void ActionActor::CB_CancelSkill() {}
