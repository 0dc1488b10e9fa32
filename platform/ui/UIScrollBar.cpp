/*
 * Turns a value and a handle size, both fractions of the track, into the foreground's draw region,
 * and a finger position back into a value.
 */
#include "platform/ui/UIScrollBar.h"

#include <algorithm>

#include "platform/ui/UIWidget.h"

namespace platform {

void UIScrollBar::SetBarSize(float size) {
    size = Clamp01(size);
    if (barSize_ == size) return;
    barSize_ = size;
    ForceUpdate();
}

void UIScrollBar::ForceUpdate() {
    UIWidget* fg = foregroundWidget.Get();
    if (!fg) return;
    // Size 0.2 at value 0.5 spans 0.4 to 0.6; value 1 ends exactly at 1.
    float start = Value() * (1 - barSize_), end = start + barSize_;
    if (IsInverted()) {
        float s = 1 - end;
        end = 1 - start;
        start = s;
    }
    fg->SetDrawRegion(IsHorizontal() ? Vector4{start, 0, end, 1} : Vector4{0, start, 1, end});
}

float UIScrollBar::ValueAt(Vector2 screen) const {
    // The handle's centre follows the finger.
    float f = ScreenToValue(screen);
    // A handle filling the track can't move, and the division below would be by zero.
    if (barSize_ >= 1) return 0;
    float half = barSize_ * 0.5f;
    return Clamp01((f - half) / (1 - barSize_));
}

}  // namespace platform
