// Separation between walking team-mates, and its blend into a walk's direction.
#include "game/fighters/ai/ActionAI.h"

#include <algorithm>

#include "platform/engine/Engine.h"

ActionAI::Flocking& ActionAI::Flocking::instance() {
    return platform::Engine::Current()->Single<Flocking>();
}

void ActionAI::Flocking::Add(platform::SceneObject* o) {
    objects.push_back(o);
}

void ActionAI::Flocking::Remove(platform::SceneObject* o) {
    auto it = std::find(objects.begin(), objects.end(), o);
    if (it != objects.end()) objects.erase(it);
}

float ActionAI::Flocking::GetRadius(platform::SceneObject*) const {
    return 0;
}

platform::Vector3 ActionAI::Flocking::GetSeparationAcc(platform::SceneObject*) const {
    return {};
}

platform::Vector3 ActionAI::Flocking::Steer(platform::Vector3 dir, platform::Vector3 sepAcc) {
    return (dir + sepAcc).Normalized();
}
