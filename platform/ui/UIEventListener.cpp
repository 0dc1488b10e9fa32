/*
 * Gives an object a listener on demand and exposes its event methods under the names by which
 * operations are called.
 */
#include "platform/ui/UIEventListener.h"

#include "platform/engine/SceneObject.h"

namespace platform {

// Repeated calls answer the listener already there, so callers share one and its handlers.
UIEventListener* UIEventListener::Get(SceneObject& object) {
    if (auto* l = object.GetComponent<UIEventListener>()) return l;
    return object.AddComponent<UIEventListener>();
}

void UIEventListener::DeclareOperations(OperationTable& ops) {
    ops.Add("OnClick", &UIEventListener::OnClick);
    ops.Add("OnDragStart", &UIEventListener::OnDragStart);
    ops.Add("OnDragEnd", &UIEventListener::OnDragEnd);
    ops.Add("OnLongPress", &UIEventListener::OnLongPress);
    ops.Add("OnPress", &UIEventListener::OnPress);
    ops.Add("OnSelect", &UIEventListener::OnSelect);
    ops.Add("OnDrag", &UIEventListener::OnDrag);
}

}  // namespace platform
