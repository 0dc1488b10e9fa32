/*
 * Follows the latest touch position on press and drag, and reports the release through
 * onDragFinished; while inactive or disabled it ignores all three.
 */
#include "platform/ui/UISlider.h"

#include "platform/ui/UICamera.h"

namespace platform {

void UISlider::DeclareOperations(OperationTable& ops) {
    ops.Add("OnPress", &UISlider::OnPress);
    ops.Add("OnDrag", &UISlider::OnDrag);
}

void UISlider::OnPress(bool pressed) {
    if (!IsActiveAndEnabled()) return;
    if (pressed) {
        SetValue(ValueAt(UICamera::LastTouchPosition()));
    } else if (onDragFinished) {
        // Also runs after a tap without any drag.
        onDragFinished();
    }
}

void UISlider::OnDrag(Vector2) {
    if (!IsActiveAndEnabled()) return;
    SetValue(ValueAt(UICamera::LastTouchPosition()));
}

}  // namespace platform
