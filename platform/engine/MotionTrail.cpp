/*
 * Records the object's world position after each update and drops points older than `time`.
 */
#include "platform/engine/MotionTrail.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"

namespace platform {

void MotionTrail::AfterUpdate() {
    double now = Engine::Require().GetTime().GameTime();
    std::erase_if(points_, [&](const Point& p) { return now - p.at > time; });
    Vector3 here = GetTransform().Position();
    // A resting object adds no duplicates, but gets a new point once its last expires.
    if (points_.empty() || !(points_.back().position == here)) points_.push_back({here, now});
}

}  // namespace platform
