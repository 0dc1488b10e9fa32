// The operations the AI drives the fighter through. The presses follow the own player's slot use, but are
// called rather than read from buttons, feed song power while singing, and tell the other clients
// through the component of the fighter's kind.
#include <string>

#include "game/fighters/ActionActor.h"
#include "game/fighters/SkillSlotTable.h"
#include "game/fighters/avatar/AvatarController.h"
#include "game/realtime/ArenaNPCNetwork.h"
#include "game/realtime/ArenaPlayerNetwork.h"
#include "platform/engine/Engine.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/SceneObject.h"

namespace {

using Row = SkillComponentData::SkillComponentDataInfo;

// The step a press would run and whether it may run: the slot's own step off cooldown, or the next step
// of a combo under way on this slot, which ignores the cooldown.
struct Press {
    // Null when the skill table has no row for the id, so both callers test it before reading
    // through it.
    const Row* row = nullptr;
    bool ready = false;
};

// Only reads the fighter, so checking and using a slot share one rule. The state must still be
// what it was before the press, since a combo is recognised by PostAttack.
Press PressOf(const ActionActor& f, const SkillSlot& slot) {
    const SkillComponentData& table = SkillComponentData::GetInstance();
    Press press{table.GetSkillComponentInfo(f.*slot.id), f.*slot.cd <= 0};
    const Row* current = f.currentSkill;
    // A combo goes on when the last press was this same slot, its recovery is running, a next step
    // exists and the slot's level has reached it. With nextLearnLevel 3, a slot at level 2 falls
    // back to its own first step and its cooldown.
    if (current && f.lastInput == slot.letter && f.CurrentActionState() == ActionActor::PostAttack &&
        current->nextSkillID != -1 && f.*slot.level >= current->nextLearnLevel) {
        press.row = table.GetSkillComponentInfo(current->nextSkillID);
        press.ready = true;
    }
    return press;
}

// Answers without changing anything. While singing, any filled slot counts as usable, whatever its
// cooldown or cost.
bool CheckSlot(ActionActor& f, const SkillSlot& slot) {
    if (f.*slot.id == -1) return false;
    if (f.CurrentActionState() == ActionActor::Singing) return true;
    Press press = PressOf(f, slot);
    // The cost asked about is that of the step that would run, which in a combo is the next step
    // and not the slot's own skill.
    return f.*slot.id >= 0 && press.ready && press.row && f.CheckConsumeSP(press.row->id);
}

// Repeats the conditions of CheckSlot itself, so a call without a check beforehand does nothing
// when the slot can't be used.
void UseSlot(ActionActor& f, int index) {
    const SkillSlot& slot = kSkillSlots[index];
    if (f.*slot.id == -1) return;
    if (f.CurrentActionState() == ActionActor::Singing) {
        // Song hits are numbered from 1: slot index 0 sends 1 and index 4 sends 5.
        f.NpcSingHit(static_cast<float>(index + 1));
        return;
    }
    // The casts give both branches one type. The result may be null, and then the press runs
    // without telling other clients.
    ArenaNetwork* net = f.isNPC ? static_cast<ArenaNetwork*>(f.GetComponent<ArenaNPCNetwork>())
                                : static_cast<ArenaNetwork*>(f.GetComponent<ArenaPlayerNetwork>());
    Press press = PressOf(f, slot);
    // ConsumeSP stands last so that a press refused for another reason doesn't reach it.
    if (!(f.*slot.id >= 0 && press.ready && press.row && f.ConsumeSP(press.row->id))) return;
    AvatarController* model = f.AC.Get();
    platform::Transform& transform = f.GetTransform();

    // A song leaves early: it applies no skill and keeps lastInput, and from now on presses take
    // the singing branch above.
    if (f.*slot.isSong) {
        f.CurrentActionState(ActionActor::Singing);
        if (model) model->PlayAnimationOnce("Sing", false);
        if (net) net->CB_Sing(transform, index);
        StartSharedCooldown(f, index, f.CDR_Value());
        f.Sing_Index = index;
        f.StartNPCMusicGame();
        return;
    }

    // Must come after PressOf, which needs to see PostAttack to find the combo step.
    f.CurrentActionState(ActionActor::PreAttack);
    if (model) {
        // Slot T plays the clip named in the fighter's T field. Other slots choose the call by
        // whether the previous press was the same slot.
        if (index == kSlotT)
            model->PlayAnimationOnce(f.T, false);
        else if (f.lastInput != slot.letter)
            model->PlayAnimationOnce(press.row->animationName, false);
        else
            model->PlayAnimation(press.row->animationName);
    }
    if (net) (net->*slot.send)(transform, press.row->id, 0);
    // Slot T's cooldown is neither reduced nor shared.
    StartSharedCooldown(f, index, index == kSlotT ? 1.0f : f.CDR_Value());
    f.ApplySkill(press.row->id);
    platform::Vector3 facing = transform.Forward();
    // The turn is kept level. A fighter facing straight up or down leaves a zero vector, which
    // gives no direction to look in, hence the length test.
    facing.y = 0;
    if (facing.SqrMagnitude() > 0) transform.SetRotation(platform::Quaternion::LookRotation(facing));
    // Set last, because the animation choice above compares against the previous press.
    f.lastInput = slot.letter;
}

}  // namespace

void ActionActor::DeclareAIOperations(platform::OperationTable&) {}

void ActionActor::NpcIdle() {
    // Other states are left alone, so idling can't cut off an attack or a song.
    if (CurrentActionState() == Moving) CurrentActionState(Idle);
}

// Ignored in every state but Idle and Moving. The direction isn't normalised here, so its length
// scales the step.
void ActionActor::NpcMove(platform::Vector3 moveDir, int speed) {
    int32_t state = CurrentActionState();
    if (state != Idle && state != Moving) return;
    CurrentActionState(Moving);
    if (AvatarController* model = AC.Get()) model->PlayAnimationOnce(RunAnimationName, false);
    // Speeds outside 0 to moveSpeed fall back to moveSpeed: with 5, a request of 3 gives 3, while
    // -1 and 9 both give 5.
    int s = speed >= 0 && speed <= moveSpeed ? speed : moveSpeed;
    if (platform::CharacterMover* mover = controller.Get())
        mover->Move(moveDir * static_cast<float>(s) * platform::Engine::Require().GetTime().DeltaTime());
}

bool ActionActor::NpcCheckSkillQ() {
    return CheckSlot(*this, kSkillSlots[0]);
}
bool ActionActor::NpcCheckSkillW() {
    return CheckSlot(*this, kSkillSlots[1]);
}
bool ActionActor::NpcCheckSkillE() {
    return CheckSlot(*this, kSkillSlots[2]);
}
bool ActionActor::NpcCheckSkillR() {
    return CheckSlot(*this, kSkillSlots[3]);
}
bool ActionActor::NpcCheckSkillT() {
    return CheckSlot(*this, kSkillSlots[4]);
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
