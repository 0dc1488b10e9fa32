#pragma once
// A progress bar that a finger sets: a press or a drag on the slider's object puts the value under the
// finger; letting go calls onDragFinished.
#include "platform/engine/NamedOperations.h"
#include "platform/ui/ValueBar.h"

namespace platform {

class DragSlider : public ValueBar {
public:
    static void DeclareOperations(OperationTable& ops);

protected:
    virtual void OnPress(bool pressed);
    virtual void OnDrag(Vector2 delta);
    // The value for a finger at the screen point.
    virtual float ValueAt(Vector2 screen) const { return ScreenToValue(screen); }
};

}  // namespace platform
