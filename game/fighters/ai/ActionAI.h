#pragma once
// The AI of a computer-controlled fighter, and of the own fighter's auto-play: it runs only where its
// fighter is driven (the master client, or the owner's client), chooses a condition of its behaviour, a
// movement strategy, a skill and a target, and acts through the fighter's own slot operations.
// `GetAvailibleSkills`, `skillSolt` and `mxaComboSec` keep their historic spelling.
//
// Every task here is stepped by hand, never by the scheduler: Update steps the cycle once per frame while
// the gate holds, and a task that runs a sub-task to its end steps it once in each of its own steps and
// goes on in the same step when it ends. Waits add the frame time at each step, so they count only
// stepped frames. The form, in every task of this class:
//
//   platform::Task move = (this->*aiStrategy.moveRoutine)();
//   while (move.Step()) co_await platform::NextFrame{};   // one step of `move` per step of ours
//   platform::Task wait = WaitSeconds(3);                  // 3 s of stepped frames
//   while (wait.Step()) co_await platform::NextFrame{};
#include <vector>

#include "game/data/tables/SkillComponentData.h"
#include "game/fighters/ai/AIData.h"
#include "platform/core/Math.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Task.h"

class ActionActor;
class ArenaNetwork;

namespace platform {
class SceneObject;
}

class ActionAI : public platform::Component {
public:
    // ---- Decisions, targets and casting ----

    // A live view of one fighter's status table and buffs: every read goes to the fighter's network
    // component, so a view made once at start stays current.
    class ActorStatus {
    public:
        ActorStatus() = default;
        explicit ActorStatus(ActionActor* fighter);

        platform::Handle<ActionActor> actionActor;

        // The network component by kind: the NPC one when the fighter `isNPC`, else the player's; null
        // when the fighter or its component is gone.
        ArenaNetwork* arenaNetwork() const;
        int hp() const;
        int maxHP() const;
        // 0 when the table lacks the key.
        int sp() const;
        int maxSP() const;
        // 0 when the maximum is 0 or less.
        int hpPercent() const;
        // 100 when the maximum is 0 or less.
        int spPercent() const;
        // Buff ids of the active buffs, in pool order, into `out` (cleared first).
        void buffs(std::vector<int>& out) const;
        std::vector<int> buffs() const;

    private:
        // The status value; 0 without the key or the component.
        int Read(const char* key) const;
    };

    // The decisions of the last think; kept from one think to the next.
    class AIStrategy {
    public:
        using RoutineFunc = platform::Task (ActionAI::*)();
        using ActorFunc = ActionActor* (ActionAI::*)();

        RoutineFunc moveRoutine = nullptr;
        ActorFunc targetSelectFunc = nullptr;
        // Where the fighter moves to and casts at: the local position of the current target.
        platform::Vector3 targetPosition;
        platform::Handle<ActionActor> target;
        platform::Handle<ActionActor> targetAlly;
        // The chosen skill is cast only strictly between these.
        float castRangeMin = 0;
        float castRangeMax = 10;
        AIData::AIDataSkill aiSkill;

        // To the enemy target for an Enemy skill, else to the ally target; unchanged when that one is none.
        void SetTargetPos();
        // Drops the enemy target once its hp% is 0 or less.
        void CheckTargetDie();
    };

    AIData::AIDataInfo aiInfo;
    AIData::AIDataCondition aiCondition;
    platform::Handle<ActionActor> actionActor;
    ActorStatus actorStatus;
    platform::Task aiRoutine;
    AIStrategy aiStrategy;

    // Changes only the behaviour; a cycle under way goes on and its next think uses the new one.
    void Init(int aiID);

    // One think-wait-move-cast cycle; Update makes a new one when it ends.
    platform::Task StartAIRoutine2();
    void ThinkStrategy();
    // The usable slots in the order Q, W, E, R, T.
    // A list kept by the AI, refilled at each call.
    const std::vector<AIData::SkillSlot>& GetAvailibleSkills();
    // -1 outside 0-4.
    int GetSkillInfoID(AIData::SkillSlot slot);
    // Null when the skill-step table lacks the row; a slot outside 0-4 gives the empty step's row.
    const SkillComponentData::SkillComponentDataInfo* GetSkillDataInfo(AIData::SkillSlot slot);
    bool IsSong(AIData::SkillSlot slot);
    // Steps in the slot's combo chain: 0 without a row, else 1 plus each row reached by `nextSkillID`.
    int GetSkillComboCount(AIData::SkillSlot slot);

    // Fighters that a picker may choose: alive in the fighter list, not this one, not Down, and on the
    // side the chosen skill aims at.
    // A list kept by the AI, refilled at each call.
    const std::vector<ActionActor*>& GetAllActorInCondition();
    ActionActor* GetNearestTarget();
    ActionActor* GetTargetStageSetting();
    ActionActor* GetTargetHighHp();
    ActionActor* GetTargetLowHp();
    ActionActor* GetTargetDamageMost();
    ActionActor* GetTargetHealMost();
    ActionActor* GetTargetSinger();
    // Own side regardless of the chosen skill: a player's fighter before a computer-controlled one.
    ActionActor* GetNearestAllyTarget();
    ActionActor* GetAllySinger();

    // The cast phase: cast window, turn, combo presses, then the song feed for a singing skill.
    platform::Task CastSkillStrategy();
    // Presses slot 0-4 on the fighter; any other value is logged.
    void NpcUseSkill(AIData::SkillSlot slot);

    // ---- Movement and steering ----
    // Every object whose AI is enabled, and the push that keeps team-mates apart while they walk.
    class Flocking {
    public:
        static Flocking& instance();

        std::vector<platform::SceneObject*> objects;
        float maxDistance = 1;
        float maxAcceleration = 5;

        void Add(platform::SceneObject* o);
        void Remove(platform::SceneObject* o);
        float GetRadius(platform::SceneObject* o) const;
        platform::Vector3 GetSeparationAcc(platform::SceneObject* main) const;
        // The unit direction a walk hands to the fighter: `dir` with the separation blended in.
        static platform::Vector3 Steer(platform::Vector3 dir, platform::Vector3 sepAcc);
    };

    // Movement tasks: each does nothing until first stepped; the AI cycle steps them by hand.
    platform::Task MoveStrategyStandby();
    platform::Task MoveStrategyClose();
    platform::Task MoveStrategyKeepAtkDistance();
    platform::Task MoveStrategyFollowSomeone(platform::Handle<ActionActor> someone);
    platform::Task MoveStrategyFollow();
    platform::Task MoveStrategyFollowAllySinger();
    platform::Task MoveStrategyFlee();
    platform::Task TowardTo(platform::Vector3 target);
    platform::Task TowardToDir(platform::Vector3 direction);
    platform::Task MoveTo(platform::Vector3 destination);
    platform::Task MoveToward(platform::Vector3 direction, float secs);
    platform::Task WaitSeconds(float seconds);
    platform::Task WaitRoutine(platform::Task routine, float seconds);

protected:
    // ---- Decisions, targets and casting ----
    void WhenWoken() override;
    void Start() override;
    // The gate (match running, fighter present and driven here, fighter in a state the AI acts in), then
    // one step of the cycle.
    void Update() override;

    // ---- Movement and steering ----
    // Joins and leaves the flocking list.
    void WhenEnabled() override;
    void WhenDisabled() override;

private:
    // ---- Decisions, targets and casting ----
    // Distances compared by their whole-number difference: true when a is nearer than b by a unit or more.
    static bool Nearer(float a, float b);
    ActionActor* PickNearest(const std::vector<ActionActor*>& candidates);
    // Living fighters of the own side but this one, whatever the chosen skill aims at.
    const std::vector<ActionActor*>& OwnSide();
    // A wait between the ruling condition's seconds per action.
    float DrawActionSeconds() const;
    // A fresh task of the chosen movement strategy. Outside the cycle's body on purpose: GCC 12 breaks
    // `this` in a member-pointer call made inside a coroutine.
    platform::Task NewMoveTask();
    std::vector<int> buffNow_;
    // Kept lists of the pickers and the think, refilled at each use.
    std::vector<AIData::SkillSlot> usable_;
    std::vector<const AIData::AIDataSkill*> skillCandidates_;
    std::vector<ActionActor*> inCondition_;
    std::vector<ActionActor*> ownSide_;
    std::vector<ActionActor*> players_;

    // ---- Movement and steering ----
    platform::Vector3 Position() const;
    // One frame of walking along `dir` steered by the separation; false once the fighter did not move.
    bool WalkStep(platform::Vector3 dir);
    // Turn to the destination, then walk to it until it ends, or until its wait is over and the fighter
    // is strictly inside (*low, *high) of the destination. The band is read at each step.
    platform::Task ApproachWalk(platform::Vector3 destination, const float* low, const float* high);
    // 1.5 to the right one time in three, else to the left, without turning first.
    platform::Task SideStep();
};
