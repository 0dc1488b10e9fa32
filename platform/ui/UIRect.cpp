/*
 * Resolves what a rectangle inherits from those above it and measures its extent in another space.
 */
#include "platform/ui/UIRect.h"

#include <algorithm>

#include "platform/engine/SceneObject.h"
#include "platform/ui/UIPanel.h"
#include "platform/ui/UIWidget.h"

namespace platform {

float UIRect::FinalAlpha() const {
    UIRect* parent = ParentRect();
    // Opacity multiplies up the chain: 0.5 inside a parent of 0.5 gives 0.25.
    return Alpha() * (parent ? parent->FinalAlpha() : 1.0f);
}

UIRect* UIRect::ParentRect() const {
    for (SceneObject* o = Object().Parent(); o; o = o->Parent()) {
        // The nearest ancestor wins, and on one object a widget goes before a panel.
        if (auto* w = o->GetComponent<UIWidget>()) return w;
        if (auto* p = o->GetComponent<UIPanel>()) return p;
    }
    return nullptr;
}

Vector4 UIRect::SidesIn(const Transform* relativeTo) const {
    auto corners = WorldCorners();
    // The order is left, bottom, right, top. The extreme seeds let the first corner replace them,
    // and a rotated rectangle yields its enclosing upright box.
    Vector4 s{1e30f, 1e30f, -1e30f, -1e30f};
    for (Vector3 c : corners) {
        Vector3 p = relativeTo ? relativeTo->InverseTransformPoint(c) : c;
        s.x = std::min(s.x, p.x);
        s.y = std::min(s.y, p.y);
        s.z = std::max(s.z, p.x);
        s.w = std::max(s.w, p.y);
    }
    return s;
}

}  // namespace platform
