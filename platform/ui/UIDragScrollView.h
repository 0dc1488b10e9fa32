#pragma once
// On a piece of scroll view content (with a collider): hands its presses and drags to the scroll view.
#include "platform/core/Math.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/NamedOperations.h"

namespace platform {

class UIScrollView;

class UIDragScrollView : public Component {
public:
    // The nearest scroll view above when empty.
    Handle<UIScrollView> scrollView;
    static constexpr auto CopyMembers() { return CopyRemapped(&UIDragScrollView::scrollView); }

    static void DeclareOperations(OperationTable& ops);

protected:
    void OnPress(bool pressed);
    void OnDrag(Vector2 delta);

private:
    UIScrollView* View();
};

}  // namespace platform
