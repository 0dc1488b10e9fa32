#pragma once
// A panel draws the widgets below it (up to the next panel) at its depth, multiplies their alpha by
// its own, and may clip them to a region. Its clip region is kept in its own space: a scroll view
// moves the panel one way and its clip offset the other, so the region stays put on the screen while
// the content moves.
#include <array>
#include <functional>
#include <vector>

#include "platform/core/Math.h"
#include "platform/engine/Material.h"
#include "platform/ui/DrawnRect.h"

namespace platform {

class SceneObject;
class WidgetBase;

enum class UIClipping { None, SoftClip, ConstrainButDontClip };

class WidgetPanel : public DrawnRect {
public:
    // A copy draws with a material of its own.
    static constexpr auto CopyMembers() { return CopyFresh(&WidgetPanel::drawCallMaterial_); }

    UIClipping clipping = UIClipping::None;
    Vector2 clipSoftness{4, 4};
    // After the panel rebuilt its geometry (a widget of it changed), at the end of the frame.
    std::function<void()> onGeometryUpdated;
    // After the clip offset moved.
    std::function<void(WidgetPanel&)> onClipMove;

    int Depth() const { return depth_; }
    void SetDepth(int depth);
    float Alpha() const override { return alpha_; }
    void SetAlpha(float alpha) override;

    // (centre x, centre y, width, height) in the panel's space, before the clip offset.
    Vector4 BaseClipRegion() const { return baseClipRegion_; }
    void SetBaseClipRegion(Vector4 region);
    Vector2 ClipOffset() const { return clipOffset_; }
    void SetClipOffset(Vector2 offset);
    // The region shown, in the panel's space: the clip region moved by the clip offset, or the whole
    // view of the UI camera when the panel does not clip.
    Vector4 FinalClipRegion() const;
    bool IsClipping() const { return clipping == UIClipping::SoftClip; }
    Vector2 GetViewSize() const;
    // Corners of the final clip region.
    std::array<Vector3, 4> WorldCorners() const override;

    // Whether a rectangle (world corners) or a point overlaps the final clip region; always true for a
    // panel that does not clip.
    bool IsVisible(const std::array<Vector3, 4>& worldCorners) const;
    bool IsVisible(Vector3 worldPoint) const;

    // The nearest panel on an object above this one.
    WidgetPanel* ParentPanel() const;
    // The widgets this panel draws, in drawing order.
    std::vector<WidgetBase*> Widgets() const;

    // Also tells the scene that something shown changed.
    void SetDirty();
    bool IsDirty() const { return dirty_; }
    // Rebuilds now: sends the geometry notification if anything changed, then hands the draw call's
    // material to each widget's render callback.
    void Refresh();
    // Rebuilds every draw call now, changed or not.
    void RebuildAllDrawCalls();
    // The material the panel draws its widgets with (one draw call a panel, headless).
    Material& DrawCallMaterial();

    // The panel on the object or the nearest one above it.
    static WidgetPanel* Find(const SceneObject& object);

protected:
    void WhenEnabled() override { dirty_ = true; }
    void AfterUpdate() override { Refresh(); }

private:
    int depth_ = 0;
    float alpha_ = 1;
    Vector4 baseClipRegion_{0, 0, 300, 200};
    Vector2 clipOffset_;
    bool dirty_ = true;
    MaterialPtr drawCallMaterial_;
};

}  // namespace platform
