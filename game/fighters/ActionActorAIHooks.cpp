// The operations the AI drives the fighter through. The presses follow the own player's slot use, but are
// called rather than read from buttons, feed song power while singing, and tell the other clients
// through the component of the fighter's kind.
#include <string>

#include "game/fighters/ActionActor.h"
#include "game/fighters/avatar/AvatarController.h"
#include "game/realtime/ArenaNPCNetwork.h"
#include "game/realtime/ArenaPlayerNetwork.h"
#include "platform/engine/Engine.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/SceneObject.h"

namespace {

using Row = SkillComponentData::SkillComponentDataInfo;

// One slot's fields and its fixed figures.
struct SlotFields {
    const char* letter;
    int ActionActor::*skillID;
    int ActionActor::*level;
    float ActionActor::*cd;
    float ActionActor::*cdMax;
    bool ActionActor::*isSong;
    std::string ActionActor::*animation;
    void (ArenaNetwork::*send)(platform::Transform&, int, int);
    // Fed through NpcSingHit when pressed while singing.
    float songPower;
    int songIndex;
};

constexpr SlotFields kSlots[] = {
    {"Q", &ActionActor::SkillID_Q, &ActionActor::SkillLV_Q, &ActionActor::CD_Q, &ActionActor::CD_Max_Q,
     &ActionActor::isSong_Q, &ActionActor::Q, &ArenaNetwork::CB_Q, 1, 0},
    {"W", &ActionActor::SkillID_W, &ActionActor::SkillLV_W, &ActionActor::CD_W, &ActionActor::CD_Max_W,
     &ActionActor::isSong_W, &ActionActor::W, &ArenaNetwork::CB_W, 2, 1},
    {"E", &ActionActor::SkillID_E, &ActionActor::SkillLV_E, &ActionActor::CD_E, &ActionActor::CD_Max_E,
     &ActionActor::isSong_E, &ActionActor::E, &ArenaNetwork::CB_E, 3, 2},
    {"R", &ActionActor::SkillID_R, &ActionActor::SkillLV_R, &ActionActor::CD_R, &ActionActor::CD_Max_R,
     &ActionActor::isSong_R, &ActionActor::R, &ArenaNetwork::CB_R, 4, 3},
    {"T", &ActionActor::SkillID_T, &ActionActor::SkillLV_T, &ActionActor::CD_T, &ActionActor::CD_Max_T,
     &ActionActor::isSong_T, &ActionActor::T, &ArenaNetwork::CB_T, 5, 4},
};
constexpr int kSlotT = 4;

// The step a press would run and whether it may run: the slot's own step off cooldown, or the next step
// of a combo under way on this slot, which ignores the cooldown.
struct Press {
    const Row* row = nullptr;
    bool ready = false;
};

Press PressOf(const ActionActor& f, const SlotFields& slot) {
    const SkillComponentData& table = SkillComponentData::GetInstance();
    Press press{table.GetSkillComponentInfo(f.*slot.skillID), f.*slot.cd <= 0};
    const Row* current = f.currentSkill;
    if (current && f.lastInput == slot.letter && f.CurrentActionState() == ActionActor::PostAttack &&
        current->nextSkillID != -1 && f.*slot.level >= current->nextLearnLevel) {
        press.row = table.GetSkillComponentInfo(current->nextSkillID);
        press.ready = true;
    }
    return press;
}

bool CheckSlot(ActionActor& f, const SlotFields& slot) {
    if (f.*slot.skillID == -1) return false;
    if (f.CurrentActionState() == ActionActor::Singing) return true;
    Press press = PressOf(f, slot);
    return f.*slot.skillID >= 0 && press.ready && press.row && f.CheckConsumeSP(press.row->id);
}

// The slot's cooldown, and that of every other slot among Q to R holding the same skill.
void StartSharedCooldown(ActionActor& f, int index) {
    float cdr = f.CDR_Value();
    const SlotFields& slot = kSlots[index];
    f.*slot.cd = f.*slot.cdMax * cdr;
    for (int other = 0; other < kSlotT; ++other)
        if (other != index && f.*kSlots[other].skillID == f.*slot.skillID)
            f.*kSlots[other].cd = f.*kSlots[other].cdMax * cdr;
}

void UseSlot(ActionActor& f, int index) {
    const SlotFields& slot = kSlots[index];
    if (f.*slot.skillID == -1) return;
    if (f.CurrentActionState() == ActionActor::Singing) {
        f.NpcSingHit(slot.songPower);
        return;
    }
    ArenaNetwork* net = f.isNPC ? static_cast<ArenaNetwork*>(f.GetComponent<ArenaNPCNetwork>())
                                : static_cast<ArenaNetwork*>(f.GetComponent<ArenaPlayerNetwork>());
    Press press = PressOf(f, slot);
    if (!(f.*slot.skillID >= 0 && press.ready && press.row && f.ConsumeSP(press.row->id))) return;
    AvatarController* model = f.AC.Get();
    platform::Transform& transform = f.GetTransform();

    if (f.*slot.isSong) {
        f.CurrentActionState(ActionActor::Singing);
        if (model) model->PlayAnimationOnce("Sing", false);
        if (net) net->CB_Sing(transform, slot.songIndex);
        if (index == kSlotT)
            f.CD_T = f.CD_Max_T * f.CDR_Value();
        else
            StartSharedCooldown(f, index);
        f.Sing_Index = slot.songIndex;
        f.StartNPCMusicGame();
        return;
    }

    f.CurrentActionState(ActionActor::PreAttack);
    if (model) {
        if (index == kSlotT)
            model->PlayAnimationOnce(f.T, false);
        else if (f.lastInput != slot.letter)
            model->PlayAnimationOnce(press.row->animationName, false);
        else
            model->PlayAnimation(press.row->animationName);
    }
    if (net) (net->*slot.send)(transform, press.row->id, 0);
    // Slot T's cooldown is neither reduced nor shared.
    if (index == kSlotT)
        f.CD_T = f.CD_Max_T;
    else
        StartSharedCooldown(f, index);
    f.ApplySkill(press.row->id);
    platform::Vector3 facing = transform.Forward();
    facing.y = 0;
    if (facing.SqrMagnitude() > 0) transform.SetRotation(platform::Quaternion::LookRotation(facing));
    f.lastInput = slot.letter;
}

}  // namespace

void ActionActor::DeclareAIOperations(platform::OperationTable&) {}

void ActionActor::NpcIdle() {
    if (CurrentActionState() == Moving) CurrentActionState(Idle);
}

void ActionActor::NpcMove(platform::Vector3 moveDir, int speed) {
    int32_t state = CurrentActionState();
    if (state != Idle && state != Moving) return;
    CurrentActionState(Moving);
    if (AvatarController* model = AC.Get()) model->PlayAnimationOnce(RunAnimationName, false);
    int s = speed >= 0 && speed <= moveSpeed ? speed : moveSpeed;
    if (platform::CharacterMover* mover = controller.Get())
        mover->Move(moveDir * static_cast<float>(s) * platform::Engine::Require().GetTime().DeltaTime());
}

bool ActionActor::NpcCheckSkillQ() {
    return CheckSlot(*this, kSlots[0]);
}
bool ActionActor::NpcCheckSkillW() {
    return CheckSlot(*this, kSlots[1]);
}
bool ActionActor::NpcCheckSkillE() {
    return CheckSlot(*this, kSlots[2]);
}
bool ActionActor::NpcCheckSkillR() {
    return CheckSlot(*this, kSlots[3]);
}
bool ActionActor::NpcCheckSkillT() {
    return CheckSlot(*this, kSlots[4]);
}

void ActionActor::NpcUseSkillQ() {
    UseSlot(*this, 0);
}
void ActionActor::NpcUseSkillW() {
    UseSlot(*this, 1);
}
void ActionActor::NpcUseSkillE() {
    UseSlot(*this, 2);
}
void ActionActor::NpcUseSkillR() {
    UseSlot(*this, 3);
}
void ActionActor::NpcUseSkillT() {
    UseSlot(*this, 4);
}
