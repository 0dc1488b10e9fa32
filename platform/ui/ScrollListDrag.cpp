/*
 * Forwards the press and drag operations, registered by name, to one scroll view, and does nothing
 * while the component is inactive or no view is found.
 */
#include "platform/ui/ScrollListDrag.h"

#include "platform/engine/SceneObject.h"
#include "platform/ui/ScrollList.h"

namespace platform {

void ScrollListDrag::DeclareOperations(OperationTable& ops) {
    ops.Add("OnPress", &ScrollListDrag::OnPress);
    ops.Add("OnDrag", &ScrollListDrag::OnDrag);
}

ScrollList* ScrollListDrag::View() {
    // The parent search runs only while the handle is empty, and what it finds is kept.
    if (!scrollView)
        if (auto* v = Object().GetComponentInParent<ScrollList>()) scrollView = v->HandleOf<ScrollList>();
    return scrollView.Get();
}

void ScrollListDrag::OnPress(bool pressed) {
    if (!IsActiveAndEnabled()) return;
    if (ScrollList* v = View()) v->Press(pressed);
}

void ScrollListDrag::OnDrag(Vector2 delta) {
    if (!IsActiveAndEnabled()) return;
    if (ScrollList* v = View()) v->Drag(delta);
}

}  // namespace platform
