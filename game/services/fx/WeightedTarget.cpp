/*
 * Enabling fills the target list and settles whether the aim point belongs to a host; after that
 * each frame recomputes the goal from the live targets and moves a step towards it. Goal holds the
 * whole formula, so gliding in Update and jumping in UpdatePosNow aim at the same point.
 */
#include "game/services/fx/WeightedTarget.h"

#include <algorithm>
#include <cmath>

#include "game/fighters/ActionActor.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"

using namespace platform;

void WeightedTarget::WhenEnabled() {
    SceneObject* host = HostObject.Get();
    ActionActor* fighter = nullptr;
    if (host) {
        GetTransform().SetParent(nullptr, true);
        isDestroyWhenHostNull = true;
        fighter = host->GetComponent<ActionActor>();
        if (fighter) fighter->WeightedTargetObject = Object().GetHandle();
    } else {
        isDestroyWhenHostNull = false;
    }
    // The caller's target goes in first, at full weight, because the fighter branch then reuses
    // InputObject and InputWeight for its own entry: weight 3 leaves the enemy at 3 and the
    // fighter at 1.5.
    if (InputObject) AddObject();
    if (fighter) {
        InputObject = fighter->Object().GetHandle();
        Offset = {0, 0.5f, 0};
        InputWeight /= 2;
        AddObject();
    }
}

void WeightedTarget::AddObject() {
    SceneObject* input = InputObject.Get();
    if (!input) return;
    for (WeightedTargetObject& entry : WeightedTargetObjects) {
        if (entry.Target.Get() == input) {
            entry.Weight = InputWeight;
            return;
        }
    }
    WeightedTargetObjects.push_back({InputObject, InputWeight});
}

bool WeightedTarget::Goal(Vector3& goal) const {
    Vector3 sum;
    float weights = 0;
    bool any = false;
    // A target destroyed since it was entered no longer counts.
    for (const WeightedTargetObject& entry : WeightedTargetObjects) {
        SceneObject* target = entry.Target.Get();
        if (!target) continue;
        sum += target->GetTransform().Position() * entry.Weight;
        weights += entry.Weight;
        any = true;
    }
    if (!any) return false;
    auto t = static_cast<float>(Engine::Require().GetTime().GameTime());
    Vector3 sway{0.27f * std::sin(0.15f * t), 0.15f * std::cos(0.25f * t), 0.25f * std::sin(0.15f * t)};
    // The small constant keeps an all-zero weight list finite.
    goal = sum / (0.0001f + weights) + Offset + sway;
    return true;
}

void WeightedTarget::Update() {
    if (isDestroyWhenHostNull && !HostObject) {
        Scenes().Destroy(&Object());
        return;
    }
    Vector3 goal;
    if (!Goal(goal)) return;
    Transform& t = GetTransform();
    Vector3 toGoal = goal - t.Position();
    float d = toGoal.Magnitude();
    // At the goal itself the direction would be a division by zero.
    if (d > 1e-8f) {
        float dt = Engine::Require().GetTime().DeltaTime();
        // With Speed 10, a distance of 50 gives 10 * 0.2 * 50 = 100 units a second; from a
        // distance of 100 on the factor stays at 20, giving 200.
        t.SetPosition(t.Position() + toGoal / d * dt * Speed * std::min(20.0f, 0.2f * d));
    }
    lastLen = d;
}

void WeightedTarget::UpdatePosNow() {
    Vector3 goal;
    if (Goal(goal)) GetTransform().SetPosition(goal);
}
