// The operations the AI drives the fighter through.
#include "game/fighters/ActionActor.h"

#include "platform/engine/NamedOperations.h"

void ActionActor::DeclareAIOperations(platform::OperationTable&) {}

void ActionActor::NpcIdle() {}
void ActionActor::NpcMove(platform::Vector3, int) {}
bool ActionActor::NpcCheckSkillQ() {
    return false;
}
bool ActionActor::NpcCheckSkillW() {
    return false;
}
bool ActionActor::NpcCheckSkillE() {
    return false;
}
bool ActionActor::NpcCheckSkillR() {
    return false;
}
bool ActionActor::NpcCheckSkillT() {
    return false;
}
void ActionActor::NpcUseSkillQ() {}
void ActionActor::NpcUseSkillW() {}
void ActionActor::NpcUseSkillE() {}
void ActionActor::NpcUseSkillR() {}
void ActionActor::NpcUseSkillT() {}
