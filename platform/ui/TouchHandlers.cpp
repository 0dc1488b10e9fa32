/*
 * Finds or adds the handler component of an object and registers the named operations through
 * which touch notifications reach its handler lists. Get answers the same component on later
 * calls, so separate callers share its lists.
 */
#include "platform/ui/TouchHandlers.h"

#include "platform/engine/SceneObject.h"

namespace platform {

TouchHandlers* TouchHandlers::Get(SceneObject& object) {
    if (auto* l = object.GetComponent<TouchHandlers>()) return l;
    return object.AddComponent<TouchHandlers>();
}

void TouchHandlers::DeclareOperations(OperationTable& ops) {
    ops.Add("OnClick", &TouchHandlers::OnClick);
    ops.Add("OnDragStart", &TouchHandlers::OnDragStart);
    ops.Add("OnDragEnd", &TouchHandlers::OnDragEnd);
    ops.Add("OnLongPress", &TouchHandlers::OnLongPress);
    ops.Add("OnPress", &TouchHandlers::OnPress);
    ops.Add("OnSelect", &TouchHandlers::OnSelect);
    ops.Add("OnDrag", &TouchHandlers::OnDrag);
}

}  // namespace platform
