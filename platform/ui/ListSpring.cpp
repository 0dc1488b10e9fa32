/*
 * Steps a position towards its target each frame in unscaled time, through the scroll list when
 * the object has one, and switches itself off on arrival.
 */
#include "platform/ui/ListSpring.h"

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/UIMath.h"
#include "platform/ui/ScrollList.h"

namespace platform {

ListSpring* ListSpring::Begin(SceneObject& object, Vector3 position, float strength) {
    auto* sp = object.GetComponent<ListSpring>();
    if (!sp) sp = object.AddComponent<ListSpring>();
    sp->target = position;
    sp->strength = strength;
    sp->onFinished = nullptr;
    sp->SetEnabled(true);
    return sp;
}

void ListSpring::Update() {
    float dt = Engine::Require().GetTime().UnscaledDeltaTime();
    Transform& t = GetTransform();
    Vector3 before = t.LocalPosition();
    Vector3 after = UIMath::SpringLerp(before, target, strength, dt);
    // The squared limit 0.01 is a distance of 0.1; the snap that follows makes the content end
    // exactly on the target.
    bool arrived = (after - target).SqrMagnitude() < 0.01f;
    if (arrived) after = target;
    if (auto* view = Object().GetComponent<ScrollList>()) {
        view->MoveContentTo(after);
    } else {
        t.SetLocalPosition(after);
    }
    if (!arrived) return;
    SetEnabled(false);
    if (onFinished) {
        // Runs a copy, because the callback may call Begin, which clears onFinished while it would
        // still be executing.
        auto done = onFinished;
        done();
    }
}

}  // namespace platform
