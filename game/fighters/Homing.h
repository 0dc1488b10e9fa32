#pragma once
// The base actor's curved missile: flies to a fixed target on a randomly bent, wobbling path for a fixed
// lifetime, then tells its owner where it ended and goes back to its pool.
//
//   homing->Owner = actor.HandleOf<Actor>();
//   homing->Target = target;   // a scene object; its transform is where the missile flies
#include "platform/core/Math.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

class Actor;
namespace platform {
class SceneObject;
class TemplateComponents;
}  // namespace platform

class Homing : public platform::Component {
public:
    platform::Handle<Actor> Owner;
    platform::Handle<platform::SceneObject> Target;
    float LifeTime = 1;
    float dTime = 0;
    float Speed = 5.5f;
    platform::Vector3 force;

    static constexpr auto CopyMembers() { return platform::CopyFresh(&Homing::Owner, &Homing::Target); }

    static void RegisterTemplateType(platform::TemplateComponents& types);

    // Tells the owner (when it still exists) and recycles; once per flight.
    void End();
    // Back to the pool with the trail cleared; destroyed when not pooled.
    void Recycle();

protected:
    void WhenEnabled() override;
    void Update() override;

private:
    bool ended_ = false;
};
