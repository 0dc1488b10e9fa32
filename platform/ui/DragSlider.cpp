/*
 * Turns presses and drags, bound by name in the operation table, into bar values read from the
 * last touch position; the drag delta is ignored, so the value follows the finger's absolute
 * place.
 */
#include "platform/ui/DragSlider.h"

#include "platform/ui/WidgetCamera.h"

namespace platform {

void DragSlider::DeclareOperations(OperationTable& ops) {
    ops.Add("OnPress", &DragSlider::OnPress);
    ops.Add("OnDrag", &DragSlider::OnDrag);
}

void DragSlider::OnPress(bool pressed) {
    if (!IsActiveAndEnabled()) return;
    if (pressed) {
        SetValue(ValueAt(WidgetCamera::LastTouchPosition()));
    } else if (onDragFinished) {
        onDragFinished();
    }
}

void DragSlider::OnDrag(Vector2) {
    if (!IsActiveAndEnabled()) return;
    SetValue(ValueAt(WidgetCamera::LastTouchPosition()));
}

}  // namespace platform
