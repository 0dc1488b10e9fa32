#pragma once
// The skill cut-in camera: while a cut-in's camera animation plays, its animated CameraObject drives the
// main camera. At most one cut-in is active in an engine. A self-apply-only cut-in yields to any active
// one (it destroys itself at once); an exclusive one takes over and keeps the pose saved before the
// first, so End() puts the camera back where it was before either. The animation calls End and
// TimeScale by name. A cut-in destroyed without End leaves the camera where it last put it.
//
//   if (CameraPath::IsExclusiveMode()) return;     // the fighters leave the camera alone
//   cutIn->CallNamed("TimeScale", 0.3f);          // only the active cut-in obeys
//   cutIn->CallNamed("End");
#include "platform/core/Math.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/NamedOperations.h"

namespace platform {
class SceneObject;
class TemplateComponents;
}  // namespace platform

class CameraPath : public platform::Component {
public:
    // The animated camera inside the cut-in; its pose is copied to the main camera.
    platform::Handle<platform::SceneObject> CameraObject;
    // The cut-in's root, destroyed when the cut-in ends (its own object when unset).
    platform::Handle<platform::SceneObject> GO;
    // The main camera's pose from before the cut-in took over.
    platform::Vector3 pos;
    platform::Quaternion rot;
    float FOV = 20;
    bool IsSelfApplyOnly = true;
    static constexpr auto CopyMembers() {
        return std::tuple_cat(platform::CopyRemapped(&CameraPath::CameraObject, &CameraPath::GO),
                              platform::CopyFresh(&CameraPath::pos, &CameraPath::rot));
    }

    // The field of view the main camera returns to when a cut-in ends or is destroyed.
    static constexpr float fov = 50;

    // The active cut-in, or none.
    static CameraPath* ins();
    // A cut-in is active and it is not self-apply-only.
    static bool IsExclusiveMode();

    // Ends this cut-in when it is the active one.
    void End();
    // Sets the engine's time scale when this is the active cut-in.
    void TimeScale(float t);

    static void DeclareOperations(platform::OperationTable& ops);
    // Lets camera templates name the type "CameraPath" ({"IsSelfApplyOnly": true, "FOV": 30}).
    static void RegisterTemplateType(platform::TemplateComponents& types);

protected:
    void WhenEnabled() override;
    void AfterUpdate() override;
    void WhenDestroyed() override;

private:
    platform::SceneObject& Root();
};
