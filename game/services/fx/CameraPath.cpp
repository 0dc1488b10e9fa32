/*
 * Lends the main camera to one cut-in at a time through a single slot held by the engine. Enabling
 * a cut-in saves the camera's pose, or inherits the saved one, and claims the slot; after each
 * frame's updates the slot's holder copies its animated camera onto the main one. End and
 * destruction give the slot up. Most methods first compare themselves with the slot, so a cut-in
 * that lost it cannot move the camera or change time.
 */
#include "game/services/fx/CameraPath.h"

#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/TemplateComponents.h"

using namespace platform;

namespace {
// One per engine, so separate engines do not share an active cut-in. The handle reads as null once
// its cut-in is gone.
struct ActiveCutIn {
    Handle<CameraPath> ins;
};

ActiveCutIn& State() {
    return Engine::Require().Single<ActiveCutIn>();
}
void SetTimeScale(float t) {
    Engine::Require().GetTime().SetTimeScale(t);
}
}  // namespace

CameraPath* CameraPath::ins() {
    return State().ins.Get();
}

bool CameraPath::IsExclusiveMode() {
    CameraPath* active = ins();
    return active && !active->IsSelfApplyOnly;
}

SceneObject& CameraPath::Root() {
    SceneObject* root = GO.Get();
    return root ? *root : Object();
}

void CameraPath::WhenEnabled() {
    // Comes before the checks, so a cut-in that goes on to yield has also set time back to 1.
    SetTimeScale(1);
    CameraPath* active = ins();
    // Enabling the active cut-in again must not save the pose a second time, as the camera now
    // stands where the cut-in put it.
    if (active == this) return;
    if (!active) {
        if (Camera* main = Camera::Main()) {
            pos = main->GetTransform().Position();
            rot = main->GetTransform().Rotation();
        }
    } else if (IsSelfApplyOnly) {
        // Leaves without claiming the slot, so when this one is destroyed it does not clear the
        // active cut-in or reset time.
        Scenes().Destroy(&Root());
        return;
    } else {
        pos = active->pos;
        rot = active->rot;
        // Emptied before the old cut-in is destroyed, so that its WhenDestroyed does not take
        // itself for the active one.
        State().ins = {};
        Scenes().Destroy(&active->Root());
    }
    State().ins = HandleOf<CameraPath>();
}

void CameraPath::AfterUpdate() {
    if (ins() != this) return;
    Camera* main = Camera::Main();
    SceneObject* source = CameraObject.Get();
    if (!main || !source) return;
    Transform& camera = main->GetTransform();
    camera.SetPosition(source->GetTransform().Position());
    camera.SetRotation(source->GetTransform().Rotation());
    main->fieldOfView = FOV;
}

void CameraPath::End() {
    if (ins() != this) return;
    if (Camera* main = Camera::Main()) {
        main->GetTransform().SetPosition(pos);
        main->GetTransform().SetRotation(rot);
        main->fieldOfView = fov;
    }
    SetTimeScale(1);
    // Once the slot is empty, a second End returns at its first check and the saved pose is not
    // applied again.
    State().ins = {};
    Scenes().Destroy(&Root());
}

void CameraPath::TimeScale(float t) {
    if (ins() == this) SetTimeScale(t);
}

void CameraPath::WhenDestroyed() {
    // Done even by a cut-in that is not active; the active one writes its own FOV again in its
    // next AfterUpdate.
    if (Camera* main = Camera::Main()) main->fieldOfView = fov;
    if (ins() == this) {
        SetTimeScale(1);
        State().ins = {};
    }
}

void CameraPath::DeclareOperations(OperationTable& ops) {
    ops.Add("End", &CameraPath::End);
    ops.Add("TimeScale", &CameraPath::TimeScale);
}

void CameraPath::RegisterTemplateType(TemplateComponents& types) {
    // A property that is absent keeps the field's default, true for IsSelfApplyOnly and 20 for
    // FOV; one of the wrong type fails with a message naming it.
    types.Register("CameraPath",
                   [](SceneObject& object, const Json& properties, const AssetResolver&) -> Status {
                       auto* path = object.AddComponent<CameraPath>();
                       if (auto self = properties.find("IsSelfApplyOnly"); self != properties.end()) {
                           if (!self->is_boolean())
                               return Status::Failure("IsSelfApplyOnly: expected boolean");
                           path->IsSelfApplyOnly = self->get<bool>();
                       }
                       if (auto view = properties.find("FOV"); view != properties.end()) {
                           if (!view->is_number()) return Status::Failure("FOV: expected number");
                           path->FOV = view->get<float>();
                       }
                       return Success();
                   });
}
