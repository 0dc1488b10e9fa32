#pragma once
// A slider whose foreground is a handle of barSize (the share of the content in view) that travels along
// the background: value 0 puts it at the start, 1 at the end. Scroll views keep both up to date.
#include "platform/ui/DragSlider.h"

namespace platform {

class ScrollListBar : public DragSlider {
public:
    float BarSize() const { return barSize_; }
    void SetBarSize(float size);
    void ForceUpdate() override;

protected:
    float ValueAt(Vector2 screen) const override;

private:
    float barSize_ = 1;
};

}  // namespace platform
