/*
 * Draws the handle as a slice of the foreground's draw region and maps a touch back to a value,
 * both from the same handle size.
 */
#include "platform/ui/ScrollListBar.h"

#include <algorithm>

#include "platform/ui/WidgetBase.h"

namespace platform {

void ScrollListBar::SetBarSize(float size) {
    size = Clamp01(size);
    if (barSize_ == size) return;
    barSize_ = size;
    ForceUpdate();
}

void ScrollListBar::ForceUpdate() {
    WidgetBase* fg = foregroundWidget.Get();
    if (!fg) return;
    float start = Value() * (1 - barSize_), end = start + barSize_;
    if (IsInverted()) {
        float s = 1 - end;
        end = 1 - start;
        start = s;
    }
    fg->SetDrawRegion(IsHorizontal() ? Vector4{start, 0, end, 1} : Vector4{0, start, 1, end});
}

float ScrollListBar::ValueAt(Vector2 screen) const {
    // The handle's centre follows the finger.
    float f = ScreenToValue(screen);
    // A full-size handle has no travel, and the division below would be by zero.
    if (barSize_ >= 1) return 0;
    float half = barSize_ * 0.5f;
    // Size 0.2, touch at 0.7: (0.7 - 0.1) / 0.8 = 0.75.
    return Clamp01((f - half) / (1 - barSize_));
}

}  // namespace platform
