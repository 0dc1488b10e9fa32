/*
 * Turns a mouse press or a first touch into a named call on the object whose collider lies under
 * it. An engine keeps one watcher, made by Of on first use, whose frame hook runs Check in the
 * input phase. Check records the press point before it casts the ray, so Position already gives
 * the new point inside the operation that the press sets off.
 */
#include "platform/engine/ColliderPointer.h"

#include <memory>

#include "platform/engine/Camera.h"
#include "platform/engine/Collider.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Physics.h"
#include "platform/engine/SceneObject.h"

namespace platform {

ColliderPointer::ColliderPointer(Engine& engine) : engine_(engine) {
    // The input's own stage must come first, so that this frame's presses are seen.
    Input::Of(engine);
    hookId_ = engine_.AddFrameHook(FramePhase::Input, [this] { Check(); });
}

ColliderPointer::~ColliderPointer() {
    // The hook's lambda holds this, so it must be gone before the watcher is.
    engine_.RemoveFrameHook(hookId_);
}

ColliderPointer& ColliderPointer::Of(Engine& engine) {
    if (ColliderPointer* existing = engine.Find<ColliderPointer>()) return *existing;
    return engine.Set(std::make_unique<ColliderPointer>(engine));
}

Vector2 ColliderPointer::Position() {
    Engine& engine = Engine::Require();
    const ColliderPointer* pointer = engine.Find<ColliderPointer>();
    if (pointer && pointer->pressed_) return pointer->position_;
    return Vector2(Input::Of(engine).mousePosition());
}

void ColliderPointer::Check() {
    Input& input = Input::Of(engine_);
    bool press = false;
    if (input.Down(KeyId::Mouse0)) {
        press = true;
        position_ = Vector2(Input::mousePosition());
    } else if (!Input::touches().empty() && Input::touches().front().phase == TouchStage::Began) {
        press = true;
        position_ = Input::touches().front().position;
    }
    if (!press) return;
    // Set before the camera and ray tests, so a press that hits nothing still counts as the last
    // one for Position.
    pressed_ = true;
    Camera* camera = Camera::Main();
    if (!camera) return;
    RayHit hit;
    const Ray ray = camera->ScreenPointToRay(Vector3(position_));
    // A layer must be in both masks to be hit; a collider missing from either lets the ray pass on
    // to what is behind it.
    if (!Physics::Raycast(ray, hit, Physics::kInfinity, camera->cullingMask & Physics::kDefaultRaycastLayers)) return;
    if (hit.collider) hit.collider->Object().CallNamed(kPressMessage);
}

}  // namespace platform
