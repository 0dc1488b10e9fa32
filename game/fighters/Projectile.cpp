/*
 * Launches a projectile at a constant speed and steers it on each physics step. Init must run
 * first: it finds the body, sets the velocity and collects the enemies, and FixedStep then chooses
 * the nearest of them again on every step.
 */
#include "game/fighters/Projectile.h"

#include <limits>
#include <utility>

#include "game/arena/ArenaReferee.h"
#include "game/fighters/ActionActor.h"
#include "game/fighters/TemplateJson.h"
#include "game/realtime/ArenaNetwork.h"
#include "platform/engine/Physics.h"
#include "platform/engine/RigidBody.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TemplateComponents.h"

void Projectile::RegisterTemplateType(platform::TemplateComponents& types) {
    types.Register("Projectile",
                   [](platform::SceneObject& object, const platform::Json& properties,
                      const platform::AssetResolver&) -> platform::Status {
                       auto* projectile = object.AddComponent<Projectile>();
                       return template_json::ReadAll(properties, std::pair{"speed", &projectile->speed},
                                                     std::pair{"chase", &projectile->chase});
                   });
}

void Projectile::WhenWoken() {
    // The hook is in place before Init has run; until then FixedStep returns at once because
    // targetList is unset.
    platform::Physics::World().AddFixedStepHook(*this, [this] { FixedStep(); });
}

void Projectile::Init(platform::Vector3 dirValue) {
    if (!myRB)
        if (auto* body = Object().GetComponent<platform::RigidBody>())
            myRB = body->HandleOf<platform::RigidBody>();
    if (!targetList) targetList.emplace();
    if (platform::RigidBody* body = myRB.Get()) {
        body->useGravity = false;
        // The length of dirValue does not matter: with speed 10, (0, 0, 3) gives a velocity of (0,
        // 0, 10).
        body->SetVelocity(dirValue.Normalized() * speed);
    }
    // A reused copy would otherwise go on chasing the enemies of its previous firer.
    targetList->clear();
    ArenaReferee* referee = ArenaReferee::Instance();
    if (!referee) return;
    for (const auto& [name, network] : referee->actorNetwork) {
        ArenaNetwork* entry = network.Get();
        ActionActor* fighter = entry ? entry->actionActorScript.Get() : nullptr;
        // Needs sourceTeam to be set before Init. Fighters registered after the launch are not
        // chased.
        if (fighter && fighter->myTeam != sourceTeam) targetList->push_back(fighter->Object().GetHandle());
    }
}

void Projectile::FixedStep() {
    if (!targetList) return;
    const platform::Vector3 here = GetTransform().LocalPosition();
    platform::SceneObject* nearest = nullptr;
    float best = std::numeric_limits<float>::infinity();
    for (const auto& target : *targetList) {
        platform::SceneObject* t = target.Get();
        if (!t) continue;
        float d = (t->GetTransform().LocalPosition() - here).SqrMagnitude();
        // At equal distances the earlier entry stays chosen.
        if (d < best) {
            best = d;
            nearest = t;
        }
    }
    platform::RigidBody* body = myRB.Get();
    if (!nearest || !body) return;
    platform::Vector3 toTarget = nearest->GetTransform().LocalPosition() - here;
    // The sign tells the side: velocity (0, 0, 10) and offset (5, 0, 15) give y = 10 * 5 - 0 * 15
    // = 50, so the push goes right. Zero means straight ahead or behind, with no push.
    float y = platform::Vector3::Cross(body->Velocity(), toTarget).y;
    platform::Vector3 right = GetTransform().Right();
    if (y > 0)
        body->AddForce(right * chase, platform::ForceMode::Acceleration);
    else if (y < 0)
        body->AddForce(right * -chase, platform::ForceMode::Acceleration);
}
