#pragma once
// The stage showcase camera, every frame: a close-up in front of Focus when it is set, otherwise an
// orbit at Distance from Target that drifts sideways and bobs with the engine's time; idle with
// neither. The orbit turns to the target before it moves, so its view trails by one frame.
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"

class StageCameraController : public platform::Component {
public:
    platform::Handle<platform::SceneObject> Target, Focus;
    float Distance = 3;
    static constexpr auto CopyMembers() {
        return platform::CopyRemapped(&StageCameraController::Target, &StageCameraController::Focus);
    }

protected:
    void Update() override;
};
