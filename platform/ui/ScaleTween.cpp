/*
 * Writes an interpolated local scale on each update and, if asked, flags the table above for
 * layout. Begin starts from the current scale.
 */
#include "platform/ui/ScaleTween.h"

#include "platform/ui/CellTable.h"

namespace platform {

void ScaleTween::OnUpdate(float factor, bool) {
    SetValue(Vector3::LerpUnclamped(from, to, factor));
    if (updateTable)
        if (auto* table = Object().GetComponentInParent<CellTable>()) table->relayoutPending = true;
}

ScaleTween* ScaleTween::Begin(SceneObject& object, float duration, Vector3 scale) {
    auto* t = PropertyTween::Begin<ScaleTween>(object, duration);
    t->from = t->Value();
    t->to = scale;
    // Applies the end value within the call, then switches off so no later frame repeats it.
    if (duration <= 0) {
        t->Sample(1, true);
        t->SetEnabled(false);
    }
    return t;
}

}  // namespace platform
