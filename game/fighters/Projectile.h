#pragma once
// A flying copy fired by a projectile generator: launched at a fixed speed, then pushed sideways every
// physics step towards the nearest fighter of another team, so that it curves onto it. What it does on
// contact belongs to its template.
//
//   projectile->sourceTeam = 1;  projectile->Init(forward);
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace platform {
class RigidBody;
class SceneObject;
class TemplateComponents;
}  // namespace platform

class Projectile : public platform::Component {
public:
    float speed = 0;
    float chase = 0;
    int sourceTeam = 0;
    std::string sourcePlayerName;
    platform::Handle<platform::RigidBody> myRB;
    std::optional<std::vector<platform::Handle<platform::SceneObject>>> targetList;

    static constexpr auto CopyMembers() {
        return platform::CopyFresh(&Projectile::myRB, &Projectile::targetList);
    }

    static void RegisterTemplateType(platform::TemplateComponents& types);

    // Launches along dirValue, without gravity, and picks the fighters it may chase.
    void Init(platform::Vector3 dirValue);
    // One physics step of steering.
    void FixedStep();

protected:
    void WhenWoken() override;
};
