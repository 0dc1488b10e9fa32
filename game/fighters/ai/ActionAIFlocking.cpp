// Separation between walking team-mates, and its blend into a walk's direction.
#include <algorithm>

#include "game/fighters/ActionActor.h"
#include "game/fighters/ai/ActionAI.h"
#include "platform/core/Log.h"
#include "platform/engine/Collider.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"

using platform::Vector3;

// Keeps team-mates from bunching up while they walk. Objects join and leave one shared list,
// GetSeparationAcc sums a push over the same-team fighters within reach, and Steer folds that sum
// into a walk's direction. The list holds raw pointers that are dereferenced unchecked, so an
// object must be removed before it is destroyed.
ActionAI::Flocking& ActionAI::Flocking::instance() {
    return platform::Engine::Require().Single<Flocking>();
}

void ActionAI::Flocking::Add(platform::SceneObject* o) {
    objects.push_back(o);
}

// Erases one entry per call and ignores an object that is absent, so every Add needs its own
// Remove.
void ActionAI::Flocking::Remove(platform::SceneObject* o) {
    auto it = std::find(objects.begin(), objects.end(), o);
    if (it != objects.end()) objects.erase(it);
}

float ActionAI::Flocking::GetRadius(platform::SceneObject* o) const {
    auto* collider = o ? o->GetComponent<platform::Collider>() : nullptr;
    if (!collider) {
        platform::Log::Warning("Flocking:GetSeparationVec collider == null");
        return 0;
    }
    return collider->GetBounds().Size().x * collider->GetTransform().LocalScale().x;
}

Vector3 ActionAI::Flocking::GetSeparationAcc(platform::SceneObject* main) const {
    Vector3 acc;
    if (!main) return acc;
    float rm = GetRadius(main);
    auto* mine = main->GetComponent<ActionActor>();
    Vector3 at = main->GetTransform().Position();
    for (platform::SceneObject* o : objects) {
        if (o == main || !mine) continue;
        auto* other = o->GetComponent<ActionActor>();
        if (!other || other->myTeam != mine->myTeam) continue;
        float ro = GetRadius(o);
        Vector3 d = o->GetTransform().Position() - at;
        float m = d.Magnitude();
        if (!(m < ro + maxDistance) || m == 0) continue;
        // Radii that add up to exactly maxDistance leave the push undefined; such a neighbour counts as none.
        float divisor = maxDistance - ro - rm;
        if (divisor == 0) continue;
        // d points at the neighbour, so a negative k pushes away. With maxDistance 1,
        // maxAcceleration 5, both radii 1 and m 1.75, k is 0.25 * 5 / -1 = -1.25.
        float k = (ro + maxDistance - m) * maxAcceleration / divisor;
        acc += d / m * k;
    }
    return {acc.x, 0, acc.z};
}

Vector3 ActionAI::Flocking::Steer(Vector3 dir, Vector3 sepAcc) {
    float dirSqr = dir.SqrMagnitude();
    if (dirSqr == 0) return {};
    float r = sepAcc.SqrMagnitude() / dirSqr;
    // Dividing by r shortens a push longer than dir to |dir|² / |sepAcc|: lengths 1 and 4 give r =
    // 16 and a push of 0.25.
    Vector3 sdir = r > 1 ? dir + sepAcc / r : dir + sepAcc;
    return sdir.Normalized();
}
