/*
 * Turns a list of angles into projectiles taken from the pool. Init only schedules Generate by
 * name; Generate can also be called directly, and it places, marks and launches one copy for each
 * angle.
 */
#include "game/fighters/ProjectileGenerator.h"

#include <utility>

#include "game/data/assets/FileManager.h"
#include "game/fighters/Projectile.h"
#include "game/fighters/TemplateJson.h"
#include "game/services/PoolManager.h"
#include "platform/core/Log.h"
#include "platform/engine/NamedOperations.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TemplateComponents.h"

void ProjectileGenerator::RegisterTemplateType(platform::TemplateComponents& types) {
    types.Register("ProjectileGenerator",
                   [](platform::SceneObject& object, const platform::Json& properties,
                      const platform::AssetResolver&) -> platform::Status {
                       auto* generator = object.AddComponent<ProjectileGenerator>();
                       return template_json::ReadAll(
                           properties, std::pair{"projectilePrefabName", &generator->projectilePrefabName},
                           std::pair{"degree", &generator->degree},
                           std::pair{"delayTime", &generator->delayTime},
                           std::pair{"posOffset", &generator->posOffset});
                   });
}

void ProjectileGenerator::DeclareOperations(platform::OperationTable& ops) {
    // The name must match the one Init passes to CallLater.
    ops.Add("Generate", &ProjectileGenerator::Generate);
}

void ProjectileGenerator::Init() {
    if (delayTime > 0) CallLater("Generate", delayTime);
}

void ProjectileGenerator::Generate() {
    FileManager::TemplatePtr projectileTemplate = FileManager::LoadDamageVolume(projectilePrefabName);
    if (!projectileTemplate) {
        // A missing template is logged with its name and nothing is fired.
        platform::Log::Error("Not Found Projectile Prefab : " + projectilePrefabName);
        return;
    }
    PoolManager* pool = PoolManager::GetInstance();
    if (!pool) return;
    const platform::Transform& from = GetTransform();
    for (float angle : degree) {
        PoolingObject* copy = pool->GetObject(projectileTemplate.get());
        auto* projectile = copy ? copy->Object().GetComponent<Projectile>() : nullptr;
        // A copy without a Projectile component is skipped and the remaining angles still fire.
        if (!projectile) continue;
        platform::Transform& t = projectile->GetTransform();
        // The offset is added along the world axes, not turned with the generator: from (2, 0, 0),
        // an offset of (0, 1, 0) gives (2, 1, 0).
        t.SetPosition(from.Position() + posOffset);
        // Angles are relative to the generator's own facing, so -15, 0 and 15 make a fan 30
        // degrees wide.
        t.SetRotation(from.Rotation() * platform::Quaternion::Euler(0, angle, 0));
        projectile->sourceTeam = sourceTeam;
        projectile->sourcePlayerName = sourcePlayerName;
        // Comes last because Init reads the team to choose targets, and the forward direction
        // depends on the rotation just set.
        projectile->Init(t.Forward());
    }
}
