/*
 * Applies the tween base's shaped factor to a position, unclamped, so a curve that leaves 0..1
 * carries the object past its ends.
 */
#include "platform/ui/MoveTween.h"

namespace platform {

Vector3 MoveTween::Value() const {
    return worldSpace ? GetTransform().Position() : GetTransform().LocalPosition();
}

void MoveTween::SetValue(Vector3 v) {
    if (worldSpace)
        GetTransform().SetPosition(v);
    else
        GetTransform().SetLocalPosition(v);
}

void MoveTween::OnUpdate(float factor, bool) {
    SetValue(Vector3::LerpUnclamped(from, to, factor));
}

MoveTween* MoveTween::Begin(SceneObject& object, float duration, Vector3 position, bool worldSpace) {
    auto* t = PropertyTween::Begin<MoveTween>(object, duration);
    // Must come before Value, which picks world or local position by this flag; a reused tweener
    // could otherwise record its start in the wrong space.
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
