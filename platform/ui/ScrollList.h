#pragma once
// Scrolls the content below a clipping panel on the same object. Moving the content moves the panel's
// object and its clip offset the opposite way, so the clip region stays where it is on the screen.
// Drags come from ScrollListDrag components on the content; letting go leaves momentum that dies
// away, and content dragged past its edges springs back when restrictWithinPanel is set.
//
// The drag amount places the view over the content: x 0 shows the content's left edge at the view's
// left, 1 its right edge at the right; y 0 shows the top edge at the top, 1 the bottom at the bottom.
// The scroll bars show the same amounts.
#include <functional>

#include "platform/core/Math.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/ui/UIMath.h"
#include "platform/ui/ValueBar.h"

namespace platform {

class WidgetPanel;

class ScrollList : public Component {
public:
    enum class Movement { Horizontal, Vertical, Unrestricted, Custom };
    enum class DragEffect { None, Momentum, MomentumAndSpring };
    enum class ShowCondition { Always, OnlyIfNeeded, WhenDragging };

    Movement movement = Movement::Horizontal;
    // Scales each axis of a drag for the custom movement.
    Vector2 customMovement{1, 0};
    DragEffect dragEffect = DragEffect::MomentumAndSpring;
    bool restrictWithinPanel = true;
    bool disableDragIfFits = false;
    // How much of a drag's speed carries on after letting go.
    float momentumAmount = 35;
    float dampenStrength = 9;
    UIPivot contentPivot = UIPivot::TopLeft;
    // Set before the scroll view starts: it listens to their changes from then on.
    Handle<ValueBar> horizontalScrollBar;
    Handle<ValueBar> verticalScrollBar;
    static constexpr auto CopyMembers() {
        return CopyRemapped(&ScrollList::horizontalScrollBar, &ScrollList::verticalScrollBar);
    }
    ShowCondition showScrollBars = ShowCondition::OnlyIfNeeded;
    std::function<void()> onDragStarted, onDragFinished, onMomentumMove, onStoppedMoving;

    WidgetPanel* Panel() const;
    // The content's widget bounds in the panel's space, worked out again after InvalidateBounds.
    const Bounds& GetBounds();
    void InvalidateBounds() { boundsValid_ = false; }

    // By the movement kind (custom: its non-zero axes).
    bool CanMoveHorizontally() const;
    bool CanMoveVertically() const;
    // Can move and the content is larger than the view along that axis.
    bool ShouldMoveHorizontally();
    bool ShouldMoveVertically();

    // Local units per second.
    Vector3 CurrentMomentum() const { return momentum_; }
    void SetCurrentMomentum(Vector3 m) { momentum_ = m; }
    bool IsDragging() const { return dragging_; }
    bool IsPressed() const { return pressed_; }

    // Places the view (see above); updates the scroll bars only when asked.
    void SetDragAmount(float x, float y, bool updateScrollbars);
    // Back to the start: the content's edges at the content pivot's sides.
    void ResetPosition();
    // Sets the bars from the current position (without their change moving the view back).
    void UpdateScrollbars(bool recalculateBounds = true);
    // Moves the view to what the bars show.
    void UpdatePosition();
    // Moves the content (panel and clip offset together) by local units.
    void MoveRelative(Vector3 relative);
    void MoveAbsolute(Vector3 worldOffset);
    // Puts the content's object exactly at a local position, the clip offset following.
    void MoveContentTo(Vector3 localPosition);
    // Brings the content back inside the view (at once, or by the spring panel); true when it was out.
    bool KeepInsideBounds(bool instant, bool horizontal = true, bool vertical = true);
    // What moving the content by would bring it inside the view.
    Vector3 ConstrainOffset();
    void DisableSpring();

    // From the content's drag components.
    void Press(bool pressed);
    void Drag(Vector2 screenDelta);

protected:
    void Start() override;
    void AfterUpdate() override;

private:
    void OnScrollBar();

    Bounds bounds_;
    bool boundsValid_ = false;
    Vector3 momentum_;
    bool pressed_ = false;
    bool dragging_ = false;
    bool moving_ = false;
    bool ignoreBars_ = false;
};

}  // namespace platform
