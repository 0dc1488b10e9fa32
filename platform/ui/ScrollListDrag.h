#pragma once
// On a piece of scroll view content (with a collider): hands its presses and drags to the scroll view.
#include "platform/core/Math.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/NamedOperations.h"

namespace platform {

class ScrollList;

class ScrollListDrag : public Component {
public:
    // The nearest scroll view above when empty.
    Handle<ScrollList> scrollView;
    static constexpr auto CopyMembers() { return CopyRemapped(&ScrollListDrag::scrollView); }

    static void DeclareOperations(OperationTable& ops);

protected:
    void OnPress(bool pressed);
    void OnDrag(Vector2 delta);

private:
    ScrollList* View();
};

}  // namespace platform
