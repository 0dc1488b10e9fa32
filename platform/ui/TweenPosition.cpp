/*
 * Moves an object in a straight line between two points, in world or local space. The worldSpace
 * flag decides which position both Value and SetValue use, so the end points must be given in that
 * same space.
 */
#include "platform/ui/TweenPosition.h"

namespace platform {

Vector3 TweenPosition::Value() const {
    return worldSpace ? GetTransform().Position() : GetTransform().LocalPosition();
}

void TweenPosition::SetValue(Vector3 v) {
    if (worldSpace)
        GetTransform().SetPosition(v);
    else
        GetTransform().SetLocalPosition(v);
}

void TweenPosition::OnUpdate(float factor, bool) {
    SetValue(Vector3::LerpUnclamped(from, to, factor));
}

TweenPosition* TweenPosition::Begin(SceneObject& object, float duration, Vector3 position, bool worldSpace) {
    auto* t = UITweener::Begin<TweenPosition>(object, duration);
    // Set before Value is called, since Value reads it to choose the space.
    t->worldSpace = worldSpace;
    t->from = t->Value();
    t->to = position;
    if (duration <= 0) {
        t->Sample(1, true);
        t->SetEnabled(false);
    }
    return t;
}

}  // namespace platform
