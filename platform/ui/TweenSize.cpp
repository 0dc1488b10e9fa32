/*
 * Animates the dimensions of the UIWidget beside it, and asks a table above to re-lay out when
 * updateTable is set.
 */
#include "platform/ui/TweenSize.h"

#include <cmath>

#include "platform/ui/UITable.h"
#include "platform/ui/UIWidget.h"

namespace platform {

Vector2 TweenSize::Value() const {
    auto* w = Object().GetComponent<UIWidget>();
    return w ? w->LocalSize() : Vector2{};
}

void TweenSize::SetValue(Vector2 size) {
    if (auto* w = Object().GetComponent<UIWidget>())
        w->SetDimensions(static_cast<int>(std::lround(size.x)), static_cast<int>(std::lround(size.y)));
    if (updateTable)
        if (auto* table = Object().GetComponentInParent<UITable>()) table->repositionNow = true;
}

// The factor is not clamped, so a value outside 0..1 overshoots: from 100 to 200 at 1.1 gives 210.
void TweenSize::OnUpdate(float f, bool) {
    SetValue({LerpUnclamped(from.x, to.x, f), LerpUnclamped(from.y, to.y, f)});
}

TweenSize* TweenSize::Begin(SceneObject& object, float duration, Vector2 size) {
    auto* t = UITweener::Begin<TweenSize>(object, duration);
    t->from = t->Value();
    t->to = size;
    // With no time to run, the final size is applied at once and the tween is switched off.
    if (duration <= 0) {
        t->Sample(1, true);
        t->SetEnabled(false);
    }
    return t;
}

}  // namespace platform
