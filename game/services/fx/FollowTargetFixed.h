#pragma once
// Keeps an object at a fixed offset from a target: the offset it had when it started with that target.
// The fighters move their camera anchor with UpdatePosition right after they move.
//
//   anchor->Target = fighter->GetHandle();
//   anchor->UpdatePosition();   // position = target - offset
#include "platform/core/Math.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"

class FollowTargetFixed : public platform::Component {
public:
    platform::Vector3 offset;
    platform::Handle<platform::SceneObject> Target;
    static constexpr auto CopyMembers() { return platform::CopyRemapped(&FollowTargetFixed::Target); }

    void UpdatePosition();

protected:
    void Start() override;
    void Update() override { UpdatePosition(); }
};
