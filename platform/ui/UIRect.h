#pragma once
// What widgets and panels share: an alpha that multiplies down the tree, and corners in the world.
#include <array>

#include "platform/core/Math.h"
#include "platform/engine/Component.h"

namespace platform {

class UIRect : public Component {
public:
    virtual float Alpha() const = 0;
    virtual void SetAlpha(float alpha) = 0;
    // Alpha multiplied by the final alpha of the rect above.
    virtual float FinalAlpha() const;
    // Bottom-left, top-left, top-right, bottom-right.
    virtual std::array<Vector3, 4> WorldCorners() const = 0;

    // The nearest widget (or, on an object without one, panel) on an object above this one.
    UIRect* ParentRect() const;
    // The corners' sides in the local space of `relativeTo`: (left, bottom, right, top).
    Vector4 SidesIn(const Transform* relativeTo) const;
};

}  // namespace platform
