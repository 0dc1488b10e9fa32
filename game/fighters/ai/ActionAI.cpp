// The AI cycle: conditions, strategies, targets and casting.
#include "game/fighters/ai/ActionAI.h"

#include "game/fighters/ActionActor.h"

ActionAI::ActorStatus::ActorStatus(ActionActor* fighter) {
    if (fighter) actionActor = fighter->HandleOf<ActionActor>();
}
ArenaNetwork* ActionAI::ActorStatus::arenaNetwork() const {
    return nullptr;
}
int ActionAI::ActorStatus::hp() const {
    return 0;
}
int ActionAI::ActorStatus::maxHP() const {
    return 0;
}
int ActionAI::ActorStatus::sp() const {
    return 0;
}
int ActionAI::ActorStatus::maxSP() const {
    return 0;
}
int ActionAI::ActorStatus::hpPercent() const {
    return 0;
}
int ActionAI::ActorStatus::spPercent() const {
    return 100;
}
void ActionAI::ActorStatus::buffs(std::vector<int>& out) const {
    out.clear();
}
std::vector<int> ActionAI::ActorStatus::buffs() const {
    return {};
}

void ActionAI::AIStrategy::SetTargetPos() {}
void ActionAI::AIStrategy::CheckTargetDie() {}

void ActionAI::Init(int aiID) {
    aiInfo = AIData::GetInstance().Find(aiID);
}
platform::Task ActionAI::StartAIRoutine2() {
    co_return;
}
void ActionAI::ThinkStrategy() {}
std::vector<AIData::SkillSlot> ActionAI::GetAvailibleSkills() {
    return {};
}
int ActionAI::GetSkillInfoID(AIData::SkillSlot) {
    return -1;
}
const SkillComponentData::SkillComponentDataInfo* ActionAI::GetSkillDataInfo(AIData::SkillSlot) {
    return nullptr;
}
bool ActionAI::IsSong(AIData::SkillSlot) {
    return false;
}
int ActionAI::GetSkillComboCount(AIData::SkillSlot) {
    return 0;
}
std::vector<ActionActor*> ActionAI::GetAllActorInCondition() {
    return {};
}
ActionActor* ActionAI::GetNearestTarget() {
    return nullptr;
}
ActionActor* ActionAI::GetTargetStageSetting() {
    return nullptr;
}
ActionActor* ActionAI::GetTargetHighHp() {
    return nullptr;
}
ActionActor* ActionAI::GetTargetLowHp() {
    return nullptr;
}
ActionActor* ActionAI::GetTargetDamageMost() {
    return nullptr;
}
ActionActor* ActionAI::GetTargetHealMost() {
    return nullptr;
}
ActionActor* ActionAI::GetTargetSinger() {
    return nullptr;
}
ActionActor* ActionAI::GetNearestAllyTarget() {
    return nullptr;
}
ActionActor* ActionAI::GetAllySinger() {
    return nullptr;
}
platform::Task ActionAI::CastSkillStrategy() {
    co_return;
}
void ActionAI::NpcUseSkill(AIData::SkillSlot) {}

void ActionAI::Awake() {}
void ActionAI::Start() {}
void ActionAI::Update() {}

bool ActionAI::Nearer(float a, float b) {
    return static_cast<int>(a - b) < 0;
}
ActionActor* ActionAI::PickNearest(const std::vector<ActionActor*>&) {
    return nullptr;
}
