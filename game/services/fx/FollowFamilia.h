#pragma once
// A companion that trails its owner: it keeps the offset it started with, closing in at a speed that
// grows with the square of the distance (at most 50 units per second), facing where it goes. It leaves
// its parent when it starts and dies with its owner.
#include "platform/core/Math.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"

class FollowFamilia : public platform::Component {
public:
    platform::Handle<platform::SceneObject> Target;
    platform::Vector3 offset;
    static constexpr auto CopyMembers() { return platform::CopyRemapped(&FollowFamilia::Target); }

protected:
    void Start() override;
    void Update() override;
};
