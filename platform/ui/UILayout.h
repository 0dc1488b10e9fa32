#pragma once
// The common base of grids and tables: lays out the children of its object in an order. The order comes
// from the sorting mode; a custom comparison (below zero: a first) is applied at every re-layout, by a
// sort that stays safe when the comparison contradicts itself. Inactive children are left out unless
// hideInactive is off.
#include <functional>
#include <vector>

#include "platform/engine/Component.h"

namespace platform {

class SceneObject;

enum class UISorting { None, Alphabetic, Horizontal, Vertical, Custom };

using UIComparison = std::function<int(SceneObject& a, SceneObject& b)>;

class UILayout : public Component {
public:
    UISorting sorting = UISorting::None;
    UIComparison onCustomSort;
    bool hideInactive = true;
    // Re-lays out at the next frame's update.
    bool relayoutPending = false;
    // Keeps the laid-out children inside the scroll view above.
    bool keepWithinPanel = false;
    // After every re-layout.
    std::function<void()> onReposition;

    // Installs a custom comparison and switches to custom sorting.
    void SetSort(UIComparison comparison);
    // The children laid out, in layout order.
    std::vector<SceneObject*> GetChildList() const;
    // Re-lays out now.
    void Reposition();

    // Ordinal comparison of the names.
    static int SortByName(SceneObject& a, SceneObject& b);

protected:
    void Start() override;
    void Update() override;

    // Places the children (already ordered).
    virtual void Layout(const std::vector<SceneObject*>& children) = 0;

private:
    void Sort(std::vector<SceneObject*>& children) const;
};

}  // namespace platform
