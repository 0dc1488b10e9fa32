/*
 * Implements the pivot, spring and bounds arithmetic shared by widgets. The springs use
 * exponential decay, so the result depends on the time elapsed and not on how it is split into
 * frames.
 */
#include "platform/ui/UIMath.h"

#include <cmath>

#include "platform/engine/SceneObject.h"
#include "platform/ui/WidgetBase.h"

namespace platform {

Vector2 UIMath::PivotOffset(UIPivot pivot) {
    switch (pivot) {
        case UIPivot::TopLeft:
            return {0, 1};
        case UIPivot::Top:
            return {0.5f, 1};
        case UIPivot::TopRight:
            return {1, 1};
        case UIPivot::Left:
            return {0, 0.5f};
        case UIPivot::Center:
            return {0.5f, 0.5f};
        case UIPivot::Right:
            return {1, 0.5f};
        case UIPivot::BottomLeft:
            return {0, 0};
        case UIPivot::Bottom:
            return {0.5f, 0};
        case UIPivot::BottomRight:
            return {1, 0};
    }
    return {0.5f, 0.5f};
}

Vector3 UIMath::SpringDampen(Vector3& velocity, float strength, float deltaTime) {
    if (deltaTime <= 0) return {};
    // Without damping the velocity stays constant; this also avoids dividing by zero below.
    if (strength <= 0) return velocity * deltaTime;
    float decay = std::exp(-strength * deltaTime);
    // This is the exact integral of the decaying velocity. With velocity 100, strength 10 and 0.1
    // s, decay is about 0.368, the distance 6.32 and the remaining velocity 36.8.
    Vector3 carried = velocity * ((1 - decay) / strength);
    velocity = velocity * decay;
    return carried;
}

float UIMath::SpringLerp(float strength, float deltaTime) {
    if (deltaTime <= 0) return 0;
    // Strength 10 over 0.1 s closes about 0.632 of the gap, and two steps of 0.05 s close the same
    // share.
    return 1 - std::exp(-strength * deltaTime);
}

Vector3 UIMath::SpringLerp(Vector3 from, Vector3 to, float strength, float deltaTime) {
    return Vector3::LerpUnclamped(from, to, SpringLerp(strength, deltaTime));
}

namespace {

void Collect(const Transform& relativeTo, const SceneObject& o, bool considerInactive, bool& any, Bounds& b) {
    if (o.IsDestroyed()) return;
    // An inactive object ends the descent for its whole subtree, while a disabled widget below is
    // skipped alone and its children are still visited.
    if (!considerInactive && !o.ActiveInHierarchy()) return;
    for (WidgetBase* w : o.GetComponents<WidgetBase>()) {
        if (!considerInactive && !w->Enabled()) continue;
        for (Vector3 corner : w->WorldCorners()) {
            Vector3 p = relativeTo.InverseTransformPoint(corner);
            // The first corner seeds the box; growing a default one would wrongly take in the
            // origin.
            if (!any) {
                b.center = p;
                b.extents = {};
                any = true;
            } else {
                b.Encapsulate(p);
            }
        }
    }
    for (auto& child : o.Children())
        Collect(relativeTo, *child, considerInactive, any, b);
}

}  // namespace

bool UIMath::CalculateRelativeWidgetBounds(const Transform& relativeTo, const SceneObject& content,
                                           bool considerInactive, Bounds& out) {
    bool any = false;
    Bounds b;
    Collect(relativeTo, content, considerInactive, any, b);
    // `out` is left untouched when no widget was found.
    if (any) out = b;
    return any;
}

}  // namespace platform
