/*
 * Computes the touch box of an object in its local space and converts it to and from world space.
 * LocalRect is the single source of the box, so the corners, the centre and the hit test agree.
 */
#include "platform/ui/UICollider.h"

#include "platform/engine/SceneObject.h"
#include "platform/ui/WidgetBase.h"

namespace platform {

Rect UICollider::LocalRect() const {
    if (autoResize)
        if (auto* w = Object().GetComponent<WidgetBase>()) {
            auto c = w->LocalCorners();
            // Corners 0 and 2 are diagonally opposite, so their difference gives width and height.
            return {c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y};
        }
    // A centre of 10 and a size of 100 give a box from -40 to 60.
    return {center.x - size.x * 0.5f, center.y - size.y * 0.5f, size.x, size.y};
}

std::array<Vector3, 4> UICollider::WorldCorners() const {
    Rect r = LocalRect();
    std::array<Vector3, 4> c{Vector3{r.xMin(), r.yMin(), 0}, Vector3{r.xMin(), r.yMax(), 0},
                             Vector3{r.xMax(), r.yMax(), 0}, Vector3{r.xMax(), r.yMin(), 0}};
    for (auto& p : c)
        p = GetTransform().TransformPoint(p);
    return c;
}

Vector3 UICollider::WorldCenter() const {
    Rect r = LocalRect();
    Vector2 c = r.Center();
    return GetTransform().TransformPoint({c.x, c.y, 0});
}

bool UICollider::ContainsWorldPoint(Vector3 world) const {
    // Testing in local space keeps the check right for rotated or scaled objects; z is ignored,
    // and the small margin accepts points on the edge despite rounding.
    Vector3 p = GetTransform().InverseTransformPoint(world);
    Rect r = LocalRect();
    const float e = 1e-3f;
    return p.x >= r.xMin() - e && p.x <= r.xMax() + e && p.y >= r.yMin() - e && p.y <= r.yMax() + e;
}

}  // namespace platform
