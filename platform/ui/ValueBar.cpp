/*
 * Turns a stored number from 0 to 1 into a drawn bar and back. SetValue clamps and stores, and
 * only when the visible value changes does it redraw and run the delegates. ForceUpdate sizes the
 * foreground and places the thumb, while ScreenToValue goes the other way, from a screen point to
 * a value.
 */
#include "platform/ui/ValueBar.h"

#include <cmath>

#include "platform/engine/SceneManager.h"
#include "platform/ui/WidgetCamera.h"
#include "platform/ui/AtlasImage.h"

namespace platform {

namespace {
thread_local ValueBar* current = nullptr;
}

ValueBar* ValueBar::Current() {
    return current;
}

float ValueBar::Value() const {
    // With 5 steps, 0.3 becomes round(1.2) / 4 = 0.25. One step is left out because it would
    // divide by zero.
    if (numberOfSteps > 1) return std::round(value_ * (numberOfSteps - 1)) / (numberOfSteps - 1);
    return value_;
}

void ValueBar::SetValue(float value) {
    // Compares snapped values: with 5 steps, going from 0.3 to 0.35 stores the new number but
    // reports nothing, as both show 0.25.
    float before = Value();
    value_ = Clamp01(value);
    if (Value() == before) return;
    Object().Manager().NoteChange();
    // Redrawn before the delegates run, so they find the bar already showing the new value.
    ForceUpdate();
    ValueBar* previous = current;
    current = this;
    EventAction::Execute(onChange, Value());
    current = previous;
}

float ValueBar::Alpha() const {
    if (WidgetBase* w = foregroundWidget.Get()) return w->Alpha();
    if (WidgetBase* w = backgroundWidget.Get()) return w->Alpha();
    return 1;
}

void ValueBar::SetAlpha(float alpha) {
    if (WidgetBase* w = foregroundWidget.Get()) w->SetAlpha(alpha);
    if (WidgetBase* w = backgroundWidget.Get()) w->SetAlpha(alpha);
    if (SceneObject* t = thumb.Get())
        if (auto* w = t->GetComponent<WidgetBase>()) w->SetAlpha(alpha);
}

void ValueBar::ForceUpdate() {
    float v = Value();
    WidgetBase* fg = foregroundWidget.Get();
    // Without a foreground the thumb is not moved either.
    if (!fg) return;
    auto* sprite = dynamic_cast<AtlasImage*>(fg);
    if (sprite && sprite->type == AtlasImageType::Filled) {
        sprite->SetFillAmount(v);
        sprite->invert = IsInverted();
    } else {
        switch (fillDirection) {
            case FillDirection::LeftToRight:
                fg->SetDrawRegion({0, 0, v, 1});
                break;
            case FillDirection::RightToLeft:
                fg->SetDrawRegion({1 - v, 0, 1, 1});
                break;
            case FillDirection::BottomToTop:
                fg->SetDrawRegion({0, 0, 1, v});
                break;
            case FillDirection::TopToBottom:
                fg->SetDrawRegion({0, 1 - v, 1, 1});
                break;
        }
    }
    if (SceneObject* t = thumb.Get()) {
        WidgetBase* along = backgroundWidget.Get() ? backgroundWidget.Get() : fg;
        // Corners run bottom-left, top-left, top-right, bottom-right, so each pair averaged below
        // is the middle of one edge, and the thumb slides between two opposite edges.
        auto c = along->WorldCorners();
        float f = IsInverted() ? 1 - v : v;
        Vector3 p = IsHorizontal() ? Vector3::Lerp((c[0] + c[1]) * 0.5f, (c[2] + c[3]) * 0.5f, f)
                                   : Vector3::Lerp((c[0] + c[3]) * 0.5f, (c[1] + c[2]) * 0.5f, f);
        t->GetTransform().SetPosition(p);
    }
}

float ValueBar::ScreenToValue(Vector2 screen) const {
    WidgetBase* w = backgroundWidget.Get() ? backgroundWidget.Get() : foregroundWidget.Get();
    // With no widget or no camera to measure by, the stored value comes back unsnapped.
    if (!w) return value_;
    WidgetCamera* cam = WidgetCamera::Current() ? WidgetCamera::Current() : WidgetCamera::FindCameraFor(Object());
    if (!cam) return value_;
    Vector3 local = w->GetTransform().InverseTransformPoint(cam->ScreenToWorldPoint({screen.x, screen.y, 0}));
    auto c = w->LocalCorners();
    // The lower bound keeps the division from meeting a zero extent.
    float f = IsHorizontal() ? (local.x - c[0].x) / std::max(1e-5f, c[2].x - c[0].x)
                             : (local.y - c[0].y) / std::max(1e-5f, c[2].y - c[0].y);
    f = Clamp01(f);
    return IsInverted() ? 1 - f : f;
}

}  // namespace platform
