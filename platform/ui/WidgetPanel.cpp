/*
 * Keeps a panel's depth, alpha and clip region, tests what lies inside that region, and tells
 * listeners when the panel's content has to be rebuilt. The setters do nothing for an unchanged
 * value; otherwise they store it and call SetDirty(). Refresh() later turns any number of such
 * changes into one round of callbacks over the widgets this panel draws. The visibility tests
 * build on FinalClipRegion(), through WorldCorners().
 */
#include "platform/ui/WidgetPanel.h"

#include <algorithm>

#include "platform/engine/SceneManager.h"
#include "platform/ui/WidgetCamera.h"
#include "platform/ui/WidgetRoot.h"
#include "platform/ui/UISystem.h"
#include "platform/ui/WidgetBase.h"

namespace platform {

void WidgetPanel::SetDepth(int depth) {
    if (depth_ == depth) return;
    depth_ = depth;
    SetDirty();
}

void WidgetPanel::SetAlpha(float alpha) {
    // Clamped before the comparison, so setting 3 on a panel already at 1 counts as no change.
    alpha = Clamp01(alpha);
    if (alpha_ == alpha) return;
    alpha_ = alpha;
    SetDirty();
}

void WidgetPanel::SetBaseClipRegion(Vector4 region) {
    if (baseClipRegion_ == region) return;
    baseClipRegion_ = region;
    SetDirty();
}

void WidgetPanel::SetClipOffset(Vector2 offset) {
    if (clipOffset_ == offset) return;
    clipOffset_ = offset;
    SetDirty();
    // Called last, so the handler already reads the moved region. Setting the same offset again
    // does not call it.
    if (onClipMove) onClipMove(*this);
}

Vector4 WidgetPanel::FinalClipRegion() const {
    // The region is a centre (x, y) and a size (z, w) in the panel's own space. A base centre of 0
    // with offset 50 and width 300 spans -100 to 200.
    if (clipping != UIClipping::None)
        return {baseClipRegion_.x + clipOffset_.x, baseClipRegion_.y + clipOffset_.y, baseClipRegion_.z,
                baseClipRegion_.w};
    const Transform& t = GetTransform();
    Vector3 scale = t.LossyScale();
    // A zero scale counts as 1 to avoid dividing by zero. At scale 0.5, a view 720 wide covers
    // 1440 of the panel's units.
    float sx = scale.x == 0 ? 1 : scale.x, sy = scale.y == 0 ? 1 : scale.y;
    if (WidgetCamera* cam = WidgetCamera::FindCameraFor(Object())) {
        Vector3 c = t.InverseTransformPoint(cam->GetTransform().Position());
        Vector2 view = cam->ViewSizeWorld();
        return {c.x, c.y, view.x / sx, view.y / sy};
    }
    WidgetRoot* root = WidgetRoot::Find(Object());
    Vector2 size = root ? root->ActiveSize() : UISystem::Get().ScreenSize();
    Vector3 c = t.InverseTransformPoint(root ? root->GetTransform().Position() : Vector3{});
    return {c.x, c.y, size.x, size.y};
}

Vector2 WidgetPanel::GetViewSize() const {
    Vector4 r = FinalClipRegion();
    return {r.z, r.w};
}

std::array<Vector3, 4> WidgetPanel::WorldCorners() const {
    Vector4 r = FinalClipRegion();
    float x0 = r.x - r.z * 0.5f, x1 = r.x + r.z * 0.5f, y0 = r.y - r.w * 0.5f, y1 = r.y + r.w * 0.5f;
    // Corners run from bottom left to top left, top right and bottom right.
    std::array<Vector3, 4> c{Vector3{x0, y0, 0}, Vector3{x0, y1, 0}, Vector3{x1, y1, 0}, Vector3{x1, y0, 0}};
    for (auto& p : c)
        p = GetTransform().TransformPoint(p);
    return c;
}

namespace {

Vector4 Box(const std::array<Vector3, 4>& c) {
    // Here x and y are the minimum and z and w the maximum, unlike the centre and size of a clip
    // region.
    Vector4 b{c[0].x, c[0].y, c[0].x, c[0].y};
    for (auto& p : c) {
        b.x = std::min(b.x, p.x);
        b.y = std::min(b.y, p.y);
        b.z = std::max(b.z, p.x);
        b.w = std::max(b.w, p.y);
    }
    return b;
}

}  // namespace

bool WidgetPanel::IsVisible(const std::array<Vector3, 4>& worldCorners) const {
    if (!IsClipping()) return true;
    Vector4 a = Box(worldCorners), v = Box(WorldCorners());
    // Rectangles that only touch at an edge do not overlap, while the point test below counts the
    // edge as inside. Rotated shapes are judged by their upright bounding boxes.
    return a.x < v.z && a.z > v.x && a.y < v.w && a.w > v.y;
}

bool WidgetPanel::IsVisible(Vector3 worldPoint) const {
    if (!IsClipping()) return true;
    Vector4 v = Box(WorldCorners());
    return worldPoint.x >= v.x && worldPoint.x <= v.z && worldPoint.y >= v.y && worldPoint.y <= v.w;
}

WidgetPanel* WidgetPanel::ParentPanel() const {
    return PanelAbove();
}

namespace {

void CollectWidgets(const WidgetPanel& panel, const SceneObject& o, std::vector<WidgetBase*>& out) {
    if (o.IsDestroyed()) return;
    if (&o != &panel.Object() && o.GetComponent<WidgetPanel>()) return;  // drawn by that panel
    for (WidgetBase* w : o.GetComponents<WidgetBase>())
        out.push_back(w);
    for (auto& c : o.Children())
        CollectWidgets(panel, *c, out);
}

// The same walk without collecting, for the per-frame rebuild.
template <typename F>
void ForEachWidget(const WidgetPanel& panel, const SceneObject& o, F&& f) {
    if (o.IsDestroyed()) return;
    if (&o != &panel.Object() && o.GetComponent<WidgetPanel>()) return;
    for (auto& c : o.Components())
        if (auto* w = dynamic_cast<WidgetBase*>(c.get())) f(*w);
    for (auto& c : o.Children())
        ForEachWidget(panel, *c, f);
}

}  // namespace

std::vector<WidgetBase*> WidgetPanel::Widgets() const {
    std::vector<WidgetBase*> out;
    CollectWidgets(*this, Object(), out);
    // Widgets of equal depth stay in tree order, parents before children.
    std::stable_sort(out.begin(), out.end(),
                     [](WidgetBase* a, WidgetBase* b) { return a->Depth() < b->Depth(); });
    return out;
}

void WidgetPanel::SetDirty() {
    dirty_ = true;
    if (!IsDestroyed()) Object().Manager().NoteChange();
}

void WidgetPanel::Refresh() {
    if (!dirty_) return;
    // Cleared before the callbacks, so a change made inside one marks the panel again for the next
    // refresh instead of being lost.
    dirty_ = false;
    if (onGeometryUpdated) onGeometryUpdated();
    ForEachWidget(*this, Object(), [this](WidgetBase& w) {
        if (w.onRender) w.onRender(DrawCallMaterial());
    });
}

void WidgetPanel::RebuildAllDrawCalls() {
    // Sets the flag directly, without SetDirty()'s note to the manager, because the refresh
    // follows at once.
    dirty_ = true;
    Refresh();
}

Material& WidgetPanel::DrawCallMaterial() {
    // Made on first use and then kept, so every widget's onRender gets the same material.
    if (!drawCallMaterial_) drawCallMaterial_ = Material::Create("Flat/Tinted Blend");
    return *drawCallMaterial_;
}

WidgetPanel* WidgetPanel::Find(const SceneObject& object) {
    return object.GetComponentInParent<WidgetPanel>();
}

}  // namespace platform
