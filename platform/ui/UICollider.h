#pragma once
// The box that decides whether a touch lands on its object. By default it covers the widget on the same
// object; without one (or with autoResize off) it is the box of `center` and `size`.
#include <array>

#include "platform/core/Math.h"
#include "platform/engine/Component.h"

namespace platform {

class UICollider : public Component {
public:
    Vector3 center;
    Vector3 size{100, 100, 0};
    bool autoResize = true;

    // (x, y, width, height) in the object's space.
    Rect LocalRect() const;
    std::array<Vector3, 4> WorldCorners() const;
    Vector3 WorldCenter() const;
    bool ContainsWorldPoint(Vector3 world) const;
    // Enabled on an active object.
    bool IsHittable() const { return IsActiveAndEnabled(); }
};

}  // namespace platform
