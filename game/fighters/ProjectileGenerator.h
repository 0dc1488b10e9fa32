#pragma once
// Sits on a hit-volume template and, after a delay, fires a fan of projectile copies from the pool.
//
//   generator->sourcePlayerName = fighter.Name();  generator->sourceTeam = fighter.myTeam;
//   generator->Init();   // "Generate" runs after delayTime
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/engine/Component.h"

namespace platform {
class OperationTable;
class TemplateComponents;
}  // namespace platform

class ProjectileGenerator : public platform::Component {
public:
    std::string projectilePrefabName;
    std::vector<float> degree;
    float delayTime = 0;
    platform::Vector3 posOffset;
    int sourceTeam = 0;
    std::string sourcePlayerName;

    static void RegisterTemplateType(platform::TemplateComponents& types);
    static void DeclareOperations(platform::OperationTable& ops);

    // Schedules Generate after delayTime; nothing with a delay of 0 or less.
    void Init();
    void Generate();
};
