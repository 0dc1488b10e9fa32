/*
 * Combines alpha up the tree and finds the rects and panels around an object. FinalAlpha climbs
 * from rect to rect through ParentRect, which reads cached lookups. The cache is stamped with the
 * scene's structure revision, so a change there makes the next question search again.
 */
#include "platform/ui/DrawnRect.h"

#include <algorithm>

#include "platform/engine/SceneManager.h"
#include "platform/ui/WidgetPanel.h"
#include "platform/ui/WidgetBase.h"

namespace platform {

float DrawnRect::FinalAlpha() const {
    DrawnRect* parent = ParentRect();
    return Alpha() * (parent ? parent->FinalAlpha() : 1.0f);
}

const DrawnRect::TreeLookups& DrawnRect::Lookups() const {
    uint64_t revision = Object().Manager().StructureRevision();
    if (lookups_.revision == revision) return lookups_;
    TreeLookups l;
    l.revision = revision;
    for (SceneObject* o = Object().Parent(); o && !l.parentRect; o = o->Parent()) {
        if (auto* w = o->GetComponent<WidgetBase>())
            l.parentRect = w;
        else if (auto* p = o->GetComponent<WidgetPanel>())
            l.parentRect = p;
    }
    l.ownPanel = Object().GetComponent<WidgetPanel>();
    SceneObject* parent = Object().Parent();
    // Starting at the parent keeps this object's own panel out of the answer; a root object gets
    // null.
    l.panelAbove = parent ? parent->GetComponentInParent<WidgetPanel>() : nullptr;
    l.panel = l.ownPanel ? l.ownPanel : l.panelAbove;
    lookups_ = l;
    return lookups_;
}

Vector4 DrawnRect::SidesIn(const Transform* relativeTo) const {
    auto corners = WorldCorners();
    // Inverted extremes, so the first corner replaces all four; a null relativeTo leaves the sides
    // in world space.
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
