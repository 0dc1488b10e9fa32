/*
 * Keeps a widget's rectangle, colour and depth, and tells its panel when one of them changes. The
 * setters share a pattern: bring the input into range where needed, return if nothing changed,
 * store, then mark for redraw. Corners are derived from size, pivot and transform, whereas anchors
 * work backwards, from the target's sides to a size and position. The enable, start and update
 * hooks each apply the anchors only in their own update mode.
 */
#include "platform/ui/WidgetBase.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/SceneManager.h"
#include "platform/ui/WidgetPanel.h"

namespace platform {

void WidgetBase::SetDepth(int depth) {
    if (depth_ == depth) return;
    depth_ = depth;
    MarkForRedraw();
}

void WidgetBase::SetColor(Color color) {
    if (color_ == color) return;
    color_ = color;
    MarkForRedraw();
}

void WidgetBase::SetAlpha(float alpha) {
    Color c = color_;
    c.a = alpha;
    SetColor(c);
}

float WidgetBase::FinalAlpha() const {
    // The panel's final alpha multiplies the colour's: 0.5 under a panel at 0.5 gives 0.25.
    if (auto* own = OwnPanel()) return color_.a * own->FinalAlpha();
    return DrawnRect::FinalAlpha();
}

void WidgetBase::SetDimensions(int width, int height) {
    // Clamped before the comparison, so asking for 0 on a widget already 2 wide counts as no
    // change and causes no redraw.
    width = std::max(width, 2);
    height = std::max(height, 2);
    if (width == width_ && height == height_) return;
    width_ = width;
    height_ = height;
    MarkForRedraw();
}

void WidgetBase::SetPivot(UIPivot pivot) {
    if (pivot_ == pivot) return;
    pivot_ = pivot;
    MarkForRedraw();
}

void WidgetBase::SetDrawRegion(Vector4 region) {
    region = {Clamp01(region.x), Clamp01(region.y), Clamp01(region.z), Clamp01(region.w)};
    if (region == drawRegion_) return;
    drawRegion_ = region;
    MarkForRedraw();
}

std::array<Vector3, 4> WidgetBase::LocalCorners() const {
    Vector2 po = PivotOffset();
    // The pivot is the local origin: a width of 100 with a pivot offset of 0.5 runs from -50 to
    // 50.
    float x0 = -po.x * width_, y0 = -po.y * height_;
    float x1 = x0 + width_, y1 = y0 + height_;
    return {Vector3{x0, y0, 0}, Vector3{x0, y1, 0}, Vector3{x1, y1, 0}, Vector3{x1, y0, 0}};
}

std::array<Vector3, 4> WidgetBase::WorldCorners() const {
    auto c = LocalCorners();
    const Transform& t = GetTransform();
    for (auto& p : c)
        p = t.TransformPoint(p);
    return c;
}

std::array<Vector3, 4> WidgetBase::DrawnWorldCorners() const {
    Vector2 po = PivotOffset();
    float x0 = -po.x * width_, y0 = -po.y * height_;
    // The region's fractions are measured from the whole rectangle's left and bottom: with x from
    // -50 to 50, a region starting at 0.25 puts the left side at -25.
    float l = x0 + drawRegion_.x * width_, r = x0 + drawRegion_.z * width_;
    float b = y0 + drawRegion_.y * height_, t = y0 + drawRegion_.w * height_;
    std::array<Vector3, 4> c{Vector3{l, b, 0}, Vector3{l, t, 0}, Vector3{r, t, 0}, Vector3{r, b, 0}};
    for (auto& p : c)
        p = GetTransform().TransformPoint(p);
    return c;
}

Vector3 WidgetBase::WorldCenter() const {
    auto c = WorldCorners();
    // The midpoint of two opposite corners, which is the centre wherever the pivot lies.
    return (c[0] + c[2]) * 0.5f;
}

WidgetPanel* WidgetBase::Panel() const {
    return NearestPanel();
}

bool WidgetBase::IsVisible() const {
    if (!IsActiveAndEnabled()) return false;
    WidgetPanel* panel = Panel();
    if (panel && !panel->IsActiveAndEnabled()) return false;
    if (FinalAlpha() <= 0.001f) return false;
    auto corners = WorldCorners();
    // Climbs through every parent panel, since an outer one may clip what an inner one lets
    // through.
    for (WidgetPanel* p = panel; p; p = p->ParentPanel())
        if (p->IsClipping() && !p->IsVisible(corners)) return false;
    return true;
}

void WidgetBase::MarkForRedraw() {
    if (IsDestroyed()) return;
    // A widget under no panel has nothing to mark dirty, so the scene manager is told of the
    // change instead.
    if (WidgetPanel* p = Panel())
        p->SetDirty();
    else
        Object().Manager().NoteChange();
}

void WidgetBase::SetAnchor(SceneObject* target, float left, float bottom, float right, float top) {
    // A null target gives empty handles, which leaves the widget unanchored, and the call below
    // then does nothing.
    Handle<SceneObject> h = target ? target->GetHandle() : Handle<SceneObject>();
    leftAnchor = {h, 0, left};
    bottomAnchor = {h, 0, bottom};
    rightAnchor = {h, 1, right};
    topAnchor = {h, 1, top};
    ApplyAnchors();
}

void WidgetBase::ResetAnchors() {
    leftAnchor = rightAnchor = bottomAnchor = topAnchor = AnchorPoint{};
}

bool WidgetBase::IsAnchored() const {
    // One tied side is enough; the untied ones keep their place when the anchors are applied.
    return leftAnchor.target || rightAnchor.target || bottomAnchor.target || topAnchor.target;
}

namespace {

// (left, bottom, right, top) of the target in the given space.
Vector4 TargetSides(SceneObject& target, const Transform* space) {
    if (auto* w = target.GetComponent<WidgetBase>()) return w->SidesIn(space);
    if (auto* p = target.GetComponent<WidgetPanel>()) return p->SidesIn(space);
    // A target with neither widget nor panel is a point: both sides of an axis coincide, so only
    // the absolute offset has an effect.
    Vector3 pos = target.GetTransform().Position();
    if (space) pos = space->InverseTransformPoint(pos);
    return {pos.x, pos.y, pos.x, pos.y};
}

float Side(const WidgetBase::AnchorPoint& a, const Transform* space, bool horizontal, float current) {
    SceneObject* t = a.target.Get();
    if (!t) return current;
    Vector4 s = TargetSides(*t, space);
    float lo = horizontal ? s.x : s.y, hi = horizontal ? s.z : s.w;
    // Sides at 100 and 300 with relative 0.5 and absolute 10 give 210. Unclamped, so a relative
    // value outside 0 to 1 lands beyond the target.
    return LerpUnclamped(lo, hi, a.relative) + a.absolute;
}

}  // namespace

void WidgetBase::ApplyAnchors() {
    if (!IsAnchored()) return;
    Transform& t = GetTransform();
    const Transform* space = t.Parent();
    // Read before anything is changed, because untied sides fall back on these values.
    Vector4 now = SidesIn(space);
    float left = Side(leftAnchor, space, true, now.x);
    float right = Side(rightAnchor, space, true, now.z);
    float bottom = Side(bottomAnchor, space, false, now.y);
    float top = Side(topAnchor, space, false, now.w);
    Vector3 scale = t.LocalScale();
    // The sides are in the parent's space but the size is in the widget's own units, so the scale
    // is divided out: 300 units at scale 1.5 make a width of 200. A zero scale counts as 1 to
    // avoid dividing by it.
    float sx = scale.x == 0 ? 1 : scale.x, sy = scale.y == 0 ? 1 : scale.y;
    int w = static_cast<int>(std::lround((right - left) / sx));
    int h = static_cast<int>(std::lround((top - bottom) / sy));
    SetDimensions(w, h);
    Vector2 po = PivotOffset();
    Vector3 pos = t.LocalPosition();
    // Puts the pivot at its fraction of the span: sides at 100 and 300 with an offset of 0.5 give
    // x = 200. The local z is kept.
    pos.x = left + po.x * (right - left);
    pos.y = bottom + po.y * (top - bottom);
    t.SetLocalPosition(pos);
}

bool WidgetBase::DrawsBefore(const WidgetBase& a, const WidgetBase& b) {
    WidgetPanel* pa = a.Panel();
    WidgetPanel* pb = b.Panel();
    // A widget without a panel is ordered as if its panel had depth 0.
    int da = pa ? pa->Depth() : 0, db = pb ? pb->Depth() : 0;
    if (da != db) return da < db;
    // Equal depths give false both ways, so a stable sort leaves such widgets in their existing
    // order.
    return a.depth_ < b.depth_;
}

void WidgetBase::WhenEnabled() {
    if (updateAnchors == AnchorUpdate::WhenEnabled) ApplyAnchors();
    // Needed in each update mode, as the panel has to take the widget in even when no anchor moved
    // it.
    MarkForRedraw();
}

void WidgetBase::Start() {
    if (updateAnchors == AnchorUpdate::OnStart) ApplyAnchors();
}

void WidgetBase::Update() {
    if (updateAnchors == AnchorUpdate::OnUpdate) ApplyAnchors();
}

}  // namespace platform
