/*
 * Forwards presses and drags received by a piece of content to its scroll view, as long as this
 * component is active and enabled.
 */
#include "platform/ui/UIDragScrollView.h"

#include "platform/engine/SceneObject.h"
#include "platform/ui/UIScrollView.h"

namespace platform {

void UIDragScrollView::DeclareOperations(OperationTable& ops) {
    ops.Add("OnPress", &UIDragScrollView::OnPress);
    ops.Add("OnDrag", &UIDragScrollView::OnDrag);
}

// The view found among the parents is stored, so later calls skip the search; the result is null
// when there is none.
UIScrollView* UIDragScrollView::View() {
    if (!scrollView)
        if (auto* v = Object().GetComponentInParent<UIScrollView>()) scrollView = v->HandleOf<UIScrollView>();
    return scrollView.Get();
}

void UIDragScrollView::OnPress(bool pressed) {
    if (!IsActiveAndEnabled()) return;
    if (UIScrollView* v = View()) v->Press(pressed);
}

void UIDragScrollView::OnDrag(Vector2 delta) {
    if (!IsActiveAndEnabled()) return;
    if (UIScrollView* v = View()) v->Drag(delta);
}

}  // namespace platform
