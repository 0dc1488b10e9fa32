#pragma once
// What widgets and panels share: an alpha that multiplies down the tree, and corners in the world.
#include <array>
#include <cstdint>

#include "platform/core/Math.h"
#include "platform/engine/Component.h"

namespace platform {

class WidgetPanel;

class DrawnRect : public Component {
public:
    virtual float Alpha() const = 0;
    virtual void SetAlpha(float alpha) = 0;
    // Alpha multiplied by the final alpha of the rect above.
    virtual float FinalAlpha() const;
    // Bottom-left, top-left, top-right, bottom-right.
    virtual std::array<Vector3, 4> WorldCorners() const = 0;

    // The nearest widget (or, on an object without one, panel) on an object above this one.
    DrawnRect* ParentRect() const { return Lookups().parentRect; }
    // The panel on this object, or null.
    WidgetPanel* OwnPanel() const { return Lookups().ownPanel; }
    // The panel on this object or the nearest one above it.
    WidgetPanel* NearestPanel() const { return Lookups().panel; }
    // The nearest panel on an object above this one.
    WidgetPanel* PanelAbove() const { return Lookups().panelAbove; }
    // The corners' sides in the local space of `relativeTo`: (left, bottom, right, top).
    Vector4 SidesIn(const Transform* relativeTo) const;

private:
    // What the tree around the rect holds, kept until the scene's tree changes (alpha and visibility ask
    // it every frame for every widget).
    struct TreeLookups {
        uint64_t revision = 0;
        DrawnRect* parentRect = nullptr;
        WidgetPanel* ownPanel = nullptr;
        WidgetPanel* panel = nullptr;
        WidgetPanel* panelAbove = nullptr;
        TreeLookups() = default;
        // A copy (of a template) looks its own tree up.
        TreeLookups(const TreeLookups&) {}
        TreeLookups& operator=(const TreeLookups&) = default;
    };
    const TreeLookups& Lookups() const;
    mutable TreeLookups lookups_;
};

}  // namespace platform
