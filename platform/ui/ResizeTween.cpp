/*
 * Interpolates width and height separately and writes them to the object's widget as whole units.
 * Begin starts from the widget's present size, and a duration of zero or less applies the target
 * at once.
 */
#include "platform/ui/ResizeTween.h"

#include <cmath>

#include "platform/ui/CellTable.h"
#include "platform/ui/WidgetBase.h"

namespace platform {

Vector2 ResizeTween::Value() const {
    auto* w = Object().GetComponent<WidgetBase>();
    // Without a widget the size reads as zero, and SetValue changes no size.
    return w ? w->LocalSize() : Vector2{};
}

void ResizeTween::SetValue(Vector2 size) {
    if (auto* w = Object().GetComponent<WidgetBase>())
        w->SetDimensions(static_cast<int>(std::lround(size.x)), static_cast<int>(std::lround(size.y)));
    // Merely flags the table, so several resizes in a frame can share one layout.
    if (updateTable)
        if (auto* table = Object().GetComponentInParent<CellTable>()) table->relayoutPending = true;
}

void ResizeTween::OnUpdate(float f, bool) {
    SetValue({LerpUnclamped(from.x, to.x, f), LerpUnclamped(from.y, to.y, f)});
}

ResizeTween* ResizeTween::Begin(SceneObject& object, float duration, Vector2 size) {
    auto* t = PropertyTween::Begin<ResizeTween>(object, duration);
    t->from = t->Value();
    t->to = size;
    if (duration <= 0) {
        t->Sample(1, true);
        t->SetEnabled(false);
    }
    return t;
}

}  // namespace platform
