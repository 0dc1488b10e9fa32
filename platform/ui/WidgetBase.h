#pragma once
// The base of everything drawn: a rectangle of a width and height around a pivot, with a drawing depth,
// a colour with alpha, and anchors that tie its sides to another object's sides. A widget belongs to
// the nearest panel on its object or above; the panel's depth orders it first, its own depth second.
#include <array>
#include <functional>

#include "platform/core/Math.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Material.h"
#include "platform/ui/UIMath.h"
#include "platform/ui/DrawnRect.h"

namespace platform {

class SceneObject;
class WidgetPanel;

class WidgetBase : public DrawnRect {
public:
    // One side tied to a target: at `relative` of the target's extent along the axis (0 its left or
    // bottom side, 1 its right or top) plus `absolute` units. The target's sides are those of its widget
    // or panel, or its position when it has neither.
    struct AnchorPoint {
        Handle<SceneObject> target;
        float relative = 0;
        float absolute = 0;
        static constexpr auto CopyMembers() { return CopyRemapped(&AnchorPoint::target); }
    };
    enum class AnchorUpdate { WhenEnabled, OnUpdate, OnStart };

    AnchorPoint leftAnchor, rightAnchor, bottomAnchor, topAnchor;
    // Called with the material of the panel's draw call each time the panel rebuilds the widget's
    // geometry; a copy starts without one.
    std::function<void(Material&)> onRender;
    static constexpr auto CopyMembers() {
        return std::tuple_cat(CopyRemapped(&WidgetBase::leftAnchor, &WidgetBase::rightAnchor,
                                           &WidgetBase::bottomAnchor, &WidgetBase::topAnchor),
                              CopyFresh(&WidgetBase::onRender));
    }
    AnchorUpdate updateAnchors = AnchorUpdate::OnUpdate;

    int Depth() const { return depth_; }
    void SetDepth(int depth);
    Color GetColor() const { return color_; }
    void SetColor(Color color);
    float Alpha() const override { return color_.a; }
    void SetAlpha(float alpha) override;
    // Colour alpha times the panel's (or the parent rect's) final alpha.
    float FinalAlpha() const override;

    int Width() const { return width_; }
    int Height() const { return height_; }
    void SetWidth(int width) { SetDimensions(width, height_); }
    void SetHeight(int height) { SetDimensions(width_, height); }
    // Never below 2 x 2.
    void SetDimensions(int width, int height);
    Vector2 LocalSize() const { return {static_cast<float>(width_), static_cast<float>(height_)}; }
    UIPivot Pivot() const { return pivot_; }
    void SetPivot(UIPivot pivot);
    Vector2 PivotOffset() const { return UIMath::PivotOffset(pivot_); }
    // The part of the rectangle that is drawn, as fractions (x0, y0, x1, y1); bars fill by it.
    Vector4 DrawRegion() const { return drawRegion_; }
    void SetDrawRegion(Vector4 region);

    // Corners of the whole rectangle, bottom-left first, clockwise.
    std::array<Vector3, 4> LocalCorners() const;
    std::array<Vector3, 4> WorldCorners() const override;
    // Corners of the drawn part (see DrawRegion).
    std::array<Vector3, 4> DrawnWorldCorners() const;
    Vector3 WorldCenter() const;

    WidgetPanel* Panel() const;
    // Drawn at all: active and enabled, with an enabled panel, final alpha above 0.001, and inside the
    // clip region of every clipping panel above it.
    virtual bool IsVisible() const;
    // Tells the panel to rebuild its geometry.
    void MarkForRedraw();

    // Ties all four sides to the target's sides, offset by the given units.
    void SetAnchor(SceneObject* target, float left = 0, float bottom = 0, float right = 0, float top = 0);
    void ResetAnchors();
    bool IsAnchored() const;
    // Places and sizes the widget from its anchors now.
    void ApplyAnchors();

    // Sizes the widget to its content's natural size.
    virtual void SnapToPixels() {}

    // Drawing order: panel depth, then widget depth (ties keep their order in the tree).
    static bool DrawsBefore(const WidgetBase& a, const WidgetBase& b);

protected:
    void WhenEnabled() override;
    void Start() override;
    void Update() override;

private:
    int width_ = 100;
    int height_ = 100;
    int depth_ = 0;
    Color color_ = Color::White();
    UIPivot pivot_ = UIPivot::Center;
    Vector4 drawRegion_{0, 0, 1, 1};
};

}  // namespace platform
