/*
 * Moves a missile each frame by a pull towards its target, a random bend and a small wobble, the
 * last two fading as its lifetime runs out. Enabling the object resets the flight, which lets a
 * pooled copy fly again. Arrival or timeout leads through End, which reports to the owner, to
 * Recycle.
 */
#include "game/fighters/Homing.h"

#include <cmath>
#include <utility>
#include "game/services/PooledCopies.h"

#include "game/fighters/Actor.h"
#include "game/fighters/TemplateJson.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TemplateComponents.h"
#include "platform/engine/MotionTrail.h"

namespace {

void ClearTrail(platform::SceneObject& object) {
    if (auto* trail = object.GetComponentInChildren<platform::MotionTrail>(true)) trail->Clear();
}

}  // namespace

void Homing::RegisterTemplateType(platform::TemplateComponents& types) {
    types.Register("Homing",
                   [](platform::SceneObject& object, const platform::Json& properties,
                      const platform::AssetResolver&) -> platform::Status {
                       auto* homing = object.AddComponent<Homing>();
                       return template_json::ReadAll(properties, std::pair{"LifeTime", &homing->LifeTime},
                                                     std::pair{"Speed", &homing->Speed});
                   });
}

void Homing::WhenEnabled() {
    dTime = 0;
    ended_ = false;
    platform::RandomGenerator& random = platform::Engine::Require().Random();
    // The height part is never negative, so the bend does not push the missile downwards.
    force.x = random.Range(-0.9f, 0.9f);
    force.y = random.Range(0.0f, 0.9f);
    force.z = random.Range(-0.9f, 0.9f);
    ClearTrail(Object());
}

void Homing::Update() {
    if (ended_) return;
    float dt = static_cast<float>(platform::Engine::Require().GetTime().DeltaTime());
    dTime += dt;
    float r = LifeTime - dTime;
    platform::SceneObject* target = Target.Get();
    platform::Transform& t = GetTransform();
    // Without a target the pull is zero, and only the lifetime can end the flight.
    platform::Vector3 d =
        target ? (target->GetTransform().Position() - t.Position()).Normalized() : platform::Vector3{};
    platform::Vector3 wobble{std::sin(dTime), std::cos(dTime), std::sin(dTime)};
    // With LifeTime 1 and dTime 0.25, r is 0.75: the bend is scaled by 6 and the wobble by 0.0375.
    platform::Vector3 next = t.Position() + d * (dt * Speed) + force * (dt * r * 8) + wobble * (0.05f * r);
    t.SetPosition(next);
    // A squared distance of 0.04 means within 0.2 of the target.
    bool arrived = target && (target->GetTransform().Position() - next).SqrMagnitude() < 0.04f;
    if (arrived || dTime >= LifeTime) End();
}

void Homing::End() {
    if (ended_) return;
    // Set before the owner is called, so a call back into End does nothing.
    ended_ = true;
    if (Actor* owner = Owner.Get()) owner->OnHomingEnd(GetTransform().Position());
    Recycle();
}

void Homing::Recycle() {
    ClearTrail(Object());
    GiveBackCopy(Object());
}
