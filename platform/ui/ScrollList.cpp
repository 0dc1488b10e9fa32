/*
 * Scrolls a panel's content by moving its transform and shifting the clip offset the opposite way,
 * so the view stays put on screen. Press and Drag move the content and build up momentum, which
 * AfterUpdate spends and damps once the finger is lifted. Scroll bars work both ways: moves update
 * the bars, and bar changes come back through OnScrollBar, with ignoreBars_ breaking the circle.
 * Positions are judged by comparing cached content bounds with the panel's clip region, so
 * InvalidateBounds must be called when the content changes.
 */
#include "platform/ui/ScrollList.h"

#include <cmath>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/WidgetCamera.h"
#include "platform/ui/WidgetPanel.h"
#include "platform/ui/ValueBar.h"
#include "platform/ui/ScrollListBar.h"
#include "platform/ui/ListSpring.h"

namespace platform {

WidgetPanel* ScrollList::Panel() const {
    return Object().GetComponent<WidgetPanel>();
}

const Bounds& ScrollList::GetBounds() {
    // Measured on the first request after an invalidation. If the calculation fails the bounds
    // become empty, which callers treat as nothing to scroll.
    if (!boundsValid_) {
        boundsValid_ = true;
        if (!UIMath::CalculateRelativeWidgetBounds(GetTransform(), Object(), false, bounds_)) bounds_ = {};
    }
    return bounds_;
}

bool ScrollList::CanMoveHorizontally() const {
    return movement == Movement::Horizontal || movement == Movement::Unrestricted ||
           (movement == Movement::Custom && customMovement.x != 0);
}

bool ScrollList::CanMoveVertically() const {
    return movement == Movement::Vertical || movement == Movement::Unrestricted ||
           (movement == Movement::Custom && customMovement.y != 0);
}

bool ScrollList::ShouldMoveHorizontally() {
    WidgetPanel* p = Panel();
    if (!p || !CanMoveHorizontally()) return false;
    // The small tolerance keeps content that exactly fills the view from counting as scrollable
    // through rounding.
    return GetBounds().Size().x > p->FinalClipRegion().z + 0.001f;
}

bool ScrollList::ShouldMoveVertically() {
    WidgetPanel* p = Panel();
    if (!p || !CanMoveVertically()) return false;
    return GetBounds().Size().y > p->FinalClipRegion().w + 0.001f;
}

void ScrollList::MoveRelative(Vector3 relative) {
    WidgetPanel* p = Panel();
    if (!p) return;
    Transform& t = GetTransform();
    t.SetLocalPosition(t.LocalPosition() + relative);
    Vector2 co = p->ClipOffset();
    // The equal and opposite shift holds the view in place: moving the content by +10 lowers the
    // offset by 10. Changing one without the other would drag the window along with the content.
    p->SetClipOffset({co.x - relative.x, co.y - relative.y});
    moving_ = true;
}

void ScrollList::MoveContentTo(Vector3 localPosition) {
    WidgetPanel* p = Panel();
    if (!p) return;
    Transform& t = GetTransform();
    Vector3 relative = localPosition - t.LocalPosition();
    // Assigns the position outright instead of adding a difference, so it lands exactly on the
    // requested value.
    t.SetLocalPosition(localPosition);
    Vector2 co = p->ClipOffset();
    p->SetClipOffset({co.x - relative.x, co.y - relative.y});
    moving_ = true;
}

void ScrollList::MoveAbsolute(Vector3 worldOffset) {
    Transform& t = GetTransform();
    // Subtracting the transformed origin cancels the translation and leaves a pure offset.
    Vector3 a = t.InverseTransformPoint(worldOffset), b = t.InverseTransformPoint({});
    MoveRelative(a - b);
}

void ScrollList::DisableSpring() {
    if (auto* sp = Object().GetComponent<ListSpring>()) sp->SetEnabled(false);
}

// Amounts run from 0 at the left or top to 1 at the right or bottom. With content from 0 to 300
// and a view 100 wide centred at 50, the centre can go from 50 to 250; x = 0.5 asks for 150, so
// the content moves by 50 - 150 = -100.
void ScrollList::SetDragAmount(float x, float y, bool updateScrollbars) {
    WidgetPanel* p = Panel();
    if (!p) return;
    // A running spring would pull the content away from the requested place.
    DisableSpring();
    const Bounds& b = GetBounds();
    if (b.Size().x <= 0 && b.Size().y <= 0) return;
    Vector4 clip = p->FinalClipRegion();
    float hx = clip.z * 0.5f, hy = clip.w * 0.5f;
    float left = b.Min().x + hx, right = b.Max().x - hx;
    float top = b.Max().y - hy, bottom = b.Min().y + hy;
    // The view centre that shows the requested amount.
    float cx = LerpUnclamped(left, right, x), cy = LerpUnclamped(top, bottom, y);
    Vector3 rel{CanMoveHorizontally() ? clip.x - cx : 0, CanMoveVertically() ? clip.y - cy : 0, 0};
    if (rel.x != 0 || rel.y != 0) MoveRelative(rel);
    if (updateScrollbars) UpdateScrollbars(false);
}

void ScrollList::ResetPosition() {
    InvalidateBounds();
    Vector2 pv = UIMath::PivotOffset(contentPivot);
    // The pivot's y grows upwards while the drag amount grows downwards, hence 1 - y. The second
    // call works from the clip region left by the first and brings the bars up to date.
    SetDragAmount(pv.x, 1 - pv.y, false);
    SetDragAmount(pv.x, 1 - pv.y, true);
}

void ScrollList::UpdateScrollbars(bool recalculateBounds) {
    WidgetPanel* p = Panel();
    if (!p) return;
    if (recalculateBounds) InvalidateBounds();
    const Bounds& b = GetBounds();
    Vector4 clip = p->FinalClipRegion();
    // Setting a bar's value can fire its onChange, which would move the content from inside this
    // update.
    ignoreBars_ = true;
    auto update = [&](ValueBar* bar, float contentSize, float viewSize, float shown, bool should) {
        if (!bar) return;
        float value = 0, size = 1;
        if (contentSize > viewSize + 0.001f) {
            // The value is the hidden part before the view over all that is hidden. Content of 400
            // in a view of 100 with 150 scrolled past gives 150 / 300 = 0.5 and a bar size of
            // 0.25. Content that fits keeps 0 and 1.
            value = shown / (contentSize - viewSize);
            size = viewSize / contentSize;
        }
        if (auto* sb = dynamic_cast<ScrollListBar*>(bar)) sb->SetBarSize(size);
        bar->SetValue(value);
        if (showScrollBars == ShowCondition::OnlyIfNeeded) bar->SetAlpha(should ? 1.0f : 0.0f);
    };
    update(horizontalScrollBar.Get(), b.Size().x, clip.z, (clip.x - clip.z * 0.5f) - b.Min().x,
           ShouldMoveHorizontally());
    // Measured down from the top edge, to agree with SetDragAmount, where 0 is the top.
    update(verticalScrollBar.Get(), b.Size().y, clip.w, b.Max().y - (clip.y + clip.w * 0.5f),
           ShouldMoveVertically());
    ignoreBars_ = false;
}

void ScrollList::UpdatePosition() {
    ValueBar* h = horizontalScrollBar.Get();
    ValueBar* v = verticalScrollBar.Get();
    // A missing bar counts as 0, which sends an axis that can move to its left or top end.
    SetDragAmount(h ? h->Value() : 0, v ? v->Value() : 0, false);
}

void ScrollList::OnScrollBar() {
    if (!ignoreBars_) UpdatePosition();
}

namespace {

// How far to move content [cMin, cMax] to bring it inside [vMin, vMax]; content smaller than the view
// goes to where the pivot fraction puts it.
float ConstrainAxis(float cMin, float cMax, float vMin, float vMax, float pivot) {
    float content = cMax - cMin, view = vMax - vMin;
    // Content 10 to 50 in a view 0 to 100 with pivot 0.5 moves by 0 + 60 * 0.5 - 10 = 20. Larger
    // content moves only to close a gap: 20 to 320 gives -20, and -250 to 50 gives 50.
    if (content <= view) return vMin + (view - content) * pivot - cMin;
    if (cMin > vMin) return vMin - cMin;
    if (cMax < vMax) return vMax - cMax;
    return 0;
}

}  // namespace

Vector3 ScrollList::ConstrainOffset() {
    WidgetPanel* p = Panel();
    if (!p) return {};
    const Bounds& b = GetBounds();
    if (b.Size().x <= 0 && b.Size().y <= 0) return {};
    Vector4 clip = p->FinalClipRegion();
    Vector2 pv = UIMath::PivotOffset(contentPivot);
    // The content moves, the view stays: the offset is in the content's (panel's) units.
    return {ConstrainAxis(b.Min().x, b.Max().x, clip.x - clip.z * 0.5f, clip.x + clip.z * 0.5f, pv.x),
            ConstrainAxis(b.Min().y, b.Max().y, clip.y - clip.w * 0.5f, clip.y + clip.w * 0.5f, pv.y), 0};
}

bool ScrollList::KeepInsideBounds(bool instant, bool horizontal, bool vertical) {
    Vector3 c = ConstrainOffset();
    // A locked axis is never corrected, even if its content lies outside the view.
    if (!horizontal || !CanMoveHorizontally()) c.x = 0;
    if (!vertical || !CanMoveVertically()) c.y = 0;
    // The limit is on the squared length, so corrections of up to 0.1 units are ignored. True
    // means a correction was made or a spring was started towards it.
    if (c.SqrMagnitude() <= 0.01f) return false;
    if (!instant && dragEffect == DragEffect::MomentumAndSpring) {
        ListSpring::Begin(Object(), GetTransform().LocalPosition() + c, 13)->strength = 8;
    } else {
        MoveRelative(c);
        // Leftover momentum would push the content straight back over the edge.
        momentum_ = {};
    }
    return true;
}

void ScrollList::Press(bool pressed) {
    if (!IsActiveAndEnabled()) return;
    if (pressed) {
        // Touching the list stops both kinds of motion, so the content holds still under the
        // finger.
        momentum_ = {};
        DisableSpring();
        pressed_ = true;
        dragging_ = false;
        return;
    }
    // A release without a press that this list accepted is ignored.
    if (!pressed_) return;
    pressed_ = false;
    if (restrictWithinPanel && dragEffect == DragEffect::MomentumAndSpring) KeepInsideBounds(false);
    bool wasDragging = dragging_;
    dragging_ = false;
    // Reported only if the press became a drag; a plain tap leaves dragging_ false.
    if (wasDragging && onDragFinished) onDragFinished();
}

void ScrollList::Drag(Vector2 screenDelta) {
    if (!IsActiveAndEnabled() || !pressed_) return;
    WidgetCamera* cam = WidgetCamera::Current() ? WidgetCamera::Current() : WidgetCamera::FindCameraFor(Object());
    // Pixels become world units, then the parent's local units, because the local position is what
    // gets moved. Without a camera one pixel counts as one unit.
    float k = cam ? cam->WorldPerPixel() : 1.0f;
    Vector3 world{screenDelta.x * k, screenDelta.y * k, 0};
    Transform* parent = GetTransform().Parent();
    Vector3 offset = parent ? parent->InverseTransformDirection(world) : world;
    if (parent) {
        Vector3 s = parent->LossyScale();
        // Undoes the parent's scale: 10 world units under a scale of 2 are 5 local ones. A zero
        // scale gives no movement instead of a division by zero.
        offset = {s.x ? offset.x / s.x : 0, s.y ? offset.y / s.y : 0, 0};
    }
    switch (movement) {
        case Movement::Horizontal:
            offset.y = 0;
            break;
        case Movement::Vertical:
            offset.x = 0;
            break;
        case Movement::Unrestricted:
            break;
        case Movement::Custom:
            offset = {offset.x * customMovement.x, offset.y * customMovement.y, 0};
            break;
    }
    offset.z = 0;
    if (disableDragIfFits) {
        if (!ShouldMoveHorizontally()) offset.x = 0;
        if (!ShouldMoveVertically()) offset.y = 0;
    }
    // A delta wholly removed by the axis rules does not start a drag, so onDragStarted stays
    // silent.
    if (offset.x == 0 && offset.y == 0) return;
    if (!dragging_) {
        dragging_ = true;
        if (onDragStarted) onDragStarted();
    }
    if (restrictWithinPanel) {
        // Past an edge the content follows at half the finger's pace (with the spring) or not at all.
        Vector3 c = ConstrainOffset();
        if (dragEffect == DragEffect::MomentumAndSpring) {
            if (c.x != 0) offset.x *= 0.5f;
            if (c.y != 0) offset.y *= 0.5f;
        }
    }
    MoveRelative(offset);
    if (restrictWithinPanel && dragEffect != DragEffect::MomentumAndSpring) KeepInsideBounds(true);
    float dt = Engine::Require().GetTime().UnscaledDeltaTime();
    // The frame time is held to at least 1 ms so a zero delta cannot divide. An offset of 10 in
    // 0.02 s with momentumAmount 35 gives 500; the blend below takes 335 of it from rest, which
    // evens out jumpy deltas.
    Vector3 velocity = offset * (1.0f / std::max(dt, 1e-3f)) * (momentumAmount / 35.0f);
    momentum_ = momentum_ * 0.33f + velocity * 0.67f;
    UpdateScrollbars(false);
}

void ScrollList::Start() {
    // The bar's callback may outlive this list, so it holds a weak pointer and does nothing once
    // the list is gone or destroyed.
    std::weak_ptr<Component> self = weak_from_this();
    for (ValueBar* bar : {horizontalScrollBar.Get(), verticalScrollBar.Get()}) {
        if (!bar) continue;
        EventAction::Add(bar->onChange, EventAction([self] {
                                 if (auto c = self.lock(); c && !c->IsDestroyed())
                                     static_cast<ScrollList*>(c.get())->OnScrollBar();
                             }));
    }
    UpdateScrollbars(true);
}

void ScrollList::AfterUpdate() {
    float dt = Engine::Require().GetTime().UnscaledDeltaTime();
    if (pressed_) {
        // A finger that holds still leaves little to carry on with.
        UIMath::SpringDampen(momentum_, dampenStrength, dt);
    } else if (momentum_.SqrMagnitude() > 1e-4f && dragEffect != DragEffect::None) {
        Vector3 step = UIMath::SpringDampen(momentum_, dampenStrength, dt);
        MoveRelative(step);
        if (restrictWithinPanel) {
            if (dragEffect == DragEffect::MomentumAndSpring) {
                if (ConstrainOffset().SqrMagnitude() > 0.01f) {
                    // The spring takes over from here, and momentum left in place would work
                    // against it.
                    momentum_ = {};
                    KeepInsideBounds(false);
                }
            } else {
                KeepInsideBounds(true);
            }
        }
        if (onMomentumMove) onMomentumMove();
        // Also reached when the bounds handling above cleared the momentum, so onStoppedMoving can
        // fire while a spring is still bringing the content back.
        if (momentum_.SqrMagnitude() <= 1e-4f) {
            momentum_ = {};
            if (onStoppedMoving) onStoppedMoving();
        }
    } else {
        momentum_ = {};
    }
    // Gathers the moves made since the last pass into one refresh of the bars, whichever method
    // made them.
    if (moving_) {
        moving_ = false;
        UpdateScrollbars(false);
    }
}

}  // namespace platform
