/*
 * Blends an object's scale between two vectors and can ask a table above it to lay itself out
 * again as the size changes.
 */
#include "platform/ui/TweenScale.h"

#include "platform/ui/UITable.h"

namespace platform {

void TweenScale::OnUpdate(float factor, bool) {
    SetValue(Vector3::LerpUnclamped(from, to, factor));
    // The flag is raised at each update, so the layout can follow the scale during the tween.
    if (updateTable)
        if (auto* table = Object().GetComponentInParent<UITable>()) table->repositionNow = true;
}

TweenScale* TweenScale::Begin(SceneObject& object, float duration, Vector3 scale) {
    auto* t = UITweener::Begin<TweenScale>(object, duration);
    t->from = t->Value();
    t->to = scale;
    if (duration <= 0) {
        t->Sample(1, true);
        t->SetEnabled(false);
    }
    return t;
}

}  // namespace platform
