/*
 * Start records the world-space offset before detaching, and Update then moves the object towards
 * owner plus offset.
 */
#include "game/services/fx/FollowFamilia.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"

using namespace platform;

void FollowFamilia::Start() {
    if (SceneObject* target = Target.Get())
        offset = GetTransform().Position() - target->GetTransform().Position();
    GetTransform().SetParent(nullptr, true);
}

void FollowFamilia::Update() {
    SceneObject* target = Target.Get();
    if (!target) {
        Scenes().Destroy(&Object());
        return;
    }
    Transform& t = GetTransform();
    Vector3 v = target->GetTransform().Position() + offset - t.Position();
    float sqr = v.SqrMagnitude();
    // Close enough: this also avoids dividing by zero and facing along a zero vector.
    if (sqr < 0.0001f) return;
    // Unit direction times the capped squared distance; doubled below, so 3 units away gives 9,
    // then 18 per second.
    Vector3 step = v / std::sqrt(sqr) * std::min(25.0f, sqr);
    t.SetPosition(t.Position() + step * Engine::Require().GetTime().DeltaTime() * 2);
    t.SetRotation(Quaternion::LookRotation(step));
}
