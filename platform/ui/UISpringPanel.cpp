/*
 * Moves an object toward a target frame by frame, through its scroll view if it has one, then
 * switches itself off and calls onFinished.
 */
#include "platform/ui/UISpringPanel.h"

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/UIMath.h"
#include "platform/ui/UIScrollView.h"

namespace platform {

UISpringPanel* UISpringPanel::Begin(SceneObject& object, Vector3 position, float strength) {
    auto* sp = object.GetComponent<UISpringPanel>();
    if (!sp) sp = object.AddComponent<UISpringPanel>();
    sp->target = position;
    sp->strength = strength;
    // The component is reused, so a callback from an earlier run is dropped; set a new one after
    // Begin.
    sp->onFinished = nullptr;
    sp->SetEnabled(true);
    return sp;
}

void UISpringPanel::Update() {
    float dt = Engine::Require().GetTime().UnscaledDeltaTime();
    Transform& t = GetTransform();
    Vector3 before = t.LocalPosition();
    Vector3 after = UIMath::SpringLerp(before, target, strength, dt);
    // Squared distance: closer than 0.1 units counts as arrived.
    bool arrived = (after - target).SqrMagnitude() < 0.01f;
    if (arrived) after = target;
    if (auto* view = Object().GetComponent<UIScrollView>()) {
        view->MoveContentTo(after);
    } else {
        t.SetLocalPosition(after);
    }
    if (!arrived) return;
    SetEnabled(false);
    if (onFinished) {
        // Runs a copy, since the callback may call Begin, which clears onFinished and enables the
        // component again.
        auto done = onFinished;
        done();
    }
}

}  // namespace platform
