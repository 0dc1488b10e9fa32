// Movement strategies, turns, walks and waits of the AI. Every task is stepped by hand: a sub-task runs
// to its end with one step per step of ours, and we go on in the step in which it ends.
#include <cmath>

#include "game/fighters/ActionActor.h"
#include "game/fighters/ai/ActionAI.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"

using platform::NextFrame;
using platform::Quaternion;
using platform::Task;
using platform::Vector3;

namespace {

// Turns the AI's target and cast range into movement. Each strategy reads aiStrategy, picks a
// destination or direction, and runs smaller tasks for turning, walking and waiting. Walks go
// through WalkStep, which mixes in the separation from team-mates and reports whether the fighter
// really moved; a blocked fighter thus ends its walk instead of pushing on forever. Turning is a
// separate task that runs before an approach or a flight, while side steps keep the current
// facing.
constexpr float kTurnDoneDegrees = 5;
constexpr float kTurnRate = 10;
// Serves twice: the least movement per step that counts as walking, and the distance at which
// MoveTo has arrived.
constexpr float kStuckDistance = 0.01f;
constexpr float kSideStep = 1.5f;
constexpr float kFleeNear = 3;
constexpr float kFleeSeconds = 10;

float FrameTime() {
    return platform::Engine::Require().GetTime().DeltaTime();
}

platform::RandomGenerator& Draw() {
    return platform::Engine::Require().Random();
}

}  // namespace

// Must stay paired with WhenDisabled, because the list accepts duplicates and a second entry would
// double this fighter's push on its team-mates.
void ActionAI::WhenEnabled() {
    Flocking::instance().Add(&Object());
}

void ActionAI::WhenDisabled() {
    Flocking::instance().Remove(&Object());
}

// Local position, compared directly with aiStrategy.targetPosition, so both have to be in the same
// parent space.
Vector3 ActionAI::Position() const {
    return GetTransform().LocalPosition();
}

// The length of dir matters although the steered result is normalized: the longer it is, the less
// the separation bends the walk. MoveTo passes the whole remaining way, so team-mates deflect a
// fighter more as it nears its destination. False, for a missing fighter or too little movement,
// ends the caller's walk.
bool ActionAI::WalkStep(Vector3 dir) {
    ActionActor* fighter = actionActor.Get();
    if (!fighter) return false;
    Vector3 sdir = Flocking::Steer(dir, Flocking::instance().GetSeparationAcc(&Object()));
    Vector3 orign = Position();
    fighter->NpcMove(sdir, -1);
    float moveDistance = Vector3::Distance(orign, Position());
    return moveDistance >= kStuckDistance;
}

Task ActionAI::MoveStrategyStandby() {
    for (;;)
        co_await NextFrame{};
}

Task ActionAI::MoveStrategyClose() {
    Vector3 targetPosition = aiStrategy.targetPosition;
    Vector3 position = Position();
    Vector3 direction = targetPosition - position;
    float distance = direction.Magnitude();
    float r = Draw().Range(aiStrategy.castRangeMin, aiStrategy.castRangeMax);
    // A negative distance - r backs the fighter off. At distance 6 with r = 2.5 it goes 3.5
    // forward; at distance 1 with r = 3.5 it goes 2.5 away from the target.
    Vector3 destination = position + direction.Normalized() * (distance - r);
    // Stays empty when neither branch is taken; its first Step then returns false and the strategy
    // ends at once.
    Task step;
    if (distance > aiStrategy.castRangeMax || distance < aiStrategy.castRangeMin)
        step = ApproachWalk(destination, &aiStrategy.castRangeMin, &aiStrategy.castRangeMax);
    else if (Draw().Range(0, 100) < 50)
        step = SideStep();
    while (step.Step())
        co_await NextFrame{};
}

// Uses its own band, one unit deep below castRangeMax, and ignores castRangeMin: a castRangeMax of
// 6 gives 5 to 6 and a destination 5.5 from the target.
Task ActionAI::MoveStrategyKeepAtkDistance() {
    float low = aiStrategy.castRangeMax - 1;
    float high = aiStrategy.castRangeMax;
    Vector3 position = Position();
    Vector3 direction = aiStrategy.targetPosition - position;
    float distance = direction.Magnitude();
    Vector3 destination = position + direction.Normalized() * (distance - (low + high) / 2);
    Task step;
    // low and high are passed by address; they live in this task's frame, which outlasts step.
    if (distance > high || distance < low)
        step = ApproachWalk(destination, &low, &high);
    else if (Draw().Range(0, 100) < 50)
        step = SideStep();
    while (step.Step())
        co_await NextFrame{};
}

// Without someone both distances stay 0, so the first case below fails and the second reduces to
// the band check of MoveStrategyClose.
Task ActionAI::MoveStrategyFollowSomeone(platform::Handle<ActionActor> someone) {
    float someoneDistance = 0, someoneAndTargetDistance = 0;
    Vector3 someonePosition;
    if (ActionActor* s = someone.Get()) {
        someonePosition = s->GetTransform().LocalPosition();
        someoneDistance = Vector3::Distance(Position(), someonePosition);
        someoneAndTargetDistance = Vector3::Distance(someonePosition, aiStrategy.targetPosition);
    }
    Vector3 targetPosition = aiStrategy.targetPosition;
    float distance = Vector3::Distance(Position(), targetPosition);
    bool walk = false;
    // An ally far from the target draws the fighter back only if it is more than 2 away from that
    // ally. With castRangeMax 2, an ally 5 from the target and 1 from the fighter matches neither
    // case, leaving a side step or a stay.
    if (someoneDistance > 2 && someoneAndTargetDistance > 2 * aiStrategy.castRangeMax) {
        // Going back: the walk stays as long as the way to the target would be.
        targetPosition = someonePosition;
        walk = true;
    } else if (someoneAndTargetDistance < 2 * aiStrategy.castRangeMax &&
               (distance > aiStrategy.castRangeMax || distance < aiStrategy.castRangeMin)) {
        walk = true;
    }
    Task step;
    if (walk) {
        float r = Draw().Range(aiStrategy.castRangeMin, aiStrategy.castRangeMax);
        Vector3 position = Position();
        Vector3 direction = targetPosition - position;
        Vector3 destination = position + direction.Normalized() * (distance - r);
        step = ApproachWalk(destination, &aiStrategy.castRangeMin, &aiStrategy.castRangeMax);
    } else if (Draw().Range(0, 100) < 50) {
        step = SideStep();
    }
    while (step.Step())
        co_await NextFrame{};
}

Task ActionAI::MoveStrategyFollow() {
    ActionActor* someone = GetNearestAllyTarget();
    Task follow = MoveStrategyFollowSomeone(someone ? someone->HandleOf<ActionActor>() : nullptr);
    while (follow.Step())
        co_await NextFrame{};
}

Task ActionAI::MoveStrategyFollowAllySinger() {
    ActionActor* someone = GetAllySinger();
    Task follow = MoveStrategyFollowSomeone(someone ? someone->HandleOf<ActionActor>() : nullptr);
    while (follow.Step())
        co_await NextFrame{};
}

Task ActionAI::MoveStrategyFlee() {
    Vector3 targetPosition = aiStrategy.targetPosition;
    float distance = Vector3::Distance(Position(), targetPosition);
    Vector3 direction = Position() - targetPosition;
    int o = Draw().Range(0, 3);
    // Read before the turn below, which would change what right means.
    Vector3 right = GetTransform().Right();
    // When near, the sideways part is only added, so the fighter still gains distance. Facing the
    // target from 2 away, one unit of right veers about 27 degrees off straight away. A draw of 2
    // leaves the direction unchanged.
    if (distance < kFleeNear) {
        if (o == 0) direction += right;
        if (o == 1) direction -= right;
    } else {
        if (o == 0) direction = right;
        if (o == 1) direction = -right;
    }
    Task turn = TowardToDir(direction);
    while (turn.Step())
        co_await NextFrame{};
    Task walk = MoveToward(direction, kFleeSeconds);
    while (walk.Step())
        co_await NextFrame{};
}

// Turns first, then walks until MoveTo ends or, once a random wait is over, until the distance
// left lies strictly between low and high. That distance is measured to the destination, not the
// target: with a band of 1 to 2 and a target 10 away, r = 1.5 puts the destination at 8.5, and an
// expired wait stops the walk just past 6.5. Both pointers are read on each step and must outlive
// the task.
Task ActionAI::ApproachWalk(Vector3 destination, const float* low, const float* high) {
    Task turn = TowardTo(destination);
    while (turn.Step())
        co_await NextFrame{};
    Task walk = MoveTo(destination);
    float randSecs = Draw().Range(aiCondition.secPerActMin(), aiCondition.secPerActMax());
    Task wait = WaitSeconds(randSecs);
    for (;;) {
        if (!walk.Step()) co_return;
        float left = Vector3::Distance(Position(), destination);
        // Stepped on every pass, even after it has ended, since the wait only counts frames in
        // which it is stepped.
        bool waiting = wait.Step();
        if (!waiting && left > *low && left < *high) co_return;
        co_await NextFrame{};
    }
}

Task ActionAI::SideStep() {
    Vector3 right = GetTransform().Right();
    // One draw in three goes right, the other two left.
    Vector3 destination = Position() + (Draw().Range(0, 3) == 0 ? right : -right) * kSideStep;
    Task walk = MoveTo(destination);
    while (walk.Step())
        co_await NextFrame{};
}

Task ActionAI::TowardTo(Vector3 target) {
    Task turn = TowardToDir(target - Position());
    while (turn.Step())
        co_await NextFrame{};
}

Task ActionAI::TowardToDir(Vector3 direction) {
    // No direction has no angle to turn by.
    if (direction.SqrMagnitude() == 0) co_return;
    platform::Transform& t = GetTransform();
    Quaternion look = Quaternion::LookRotation(direction, Vector3::Up());
    while (Vector3::Angle(direction, t.Forward()) > kTurnDoneDegrees) {
        // Each step covers a share of the remaining angle, about a sixth at 1/60 s a frame, so the
        // turn slows towards its end; the tolerance in the loop condition is what finishes it.
        t.SetRotation(Quaternion::Lerp(t.Rotation(), look, kTurnRate * FrameTime()));
        co_await NextFrame{};
    }
}

// Aims anew at the destination on each step, which corrects the drift from separation. The first
// pass always walks, even when already there, so the fighter still enters its moving state.
Task ActionAI::MoveTo(Vector3 destination) {
    float distance = Vector3::Distance(Position(), destination);
    for (bool first = true;; first = false) {
        if (!first && distance <= kStuckDistance) co_return;
        if (!WalkStep(destination - Position())) co_return;
        float totalDistance = Vector3::Distance(Position(), destination);
        // Getting farther away means it overshot or was pushed off. With 0.05 left and a step of
        // 0.117, it lands 0.067 beyond and stops there rather than swinging back and forth.
        if (totalDistance > distance) co_return;
        distance = totalDistance;
        co_await NextFrame{};
    }
}

// Counts a frame before walking it, so zero or negative secs never moves the fighter.
Task ActionAI::MoveToward(Vector3 direction, float secs) {
    float accSecs = 0;
    while (accSecs < secs) {
        accSecs += FrameTime();
        if (!WalkStep(direction)) co_return;
        co_await NextFrame{};
    }
}

Task ActionAI::WaitSeconds(float seconds) {
    float waitSecs = seconds, acc = 0;
    while (acc < waitSecs) {
        // Suspends before adding time, so the frame in which the wait starts is not counted: 0.03
        // s at 1/60 s a frame ends in the third step.
        co_await NextFrame{};
        acc += FrameTime();
    }
}

// Owns routine and leaves it unstepped until the wait is over.
Task ActionAI::WaitRoutine(Task routine, float seconds) {
    Task wait = WaitSeconds(seconds);
    while (wait.Step())
        co_await NextFrame{};
    while (routine.Step())
        co_await NextFrame{};
}
