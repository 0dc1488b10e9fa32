/*
 * Collects an object's children, orders them and hands them to the derived class's Layout, then
 * brings the enclosing scroll list up to date. This happens at Start, on a direct Reposition, or
 * at the next Update after relayoutPending is set.
 */
#include "platform/ui/UILayout.h"

#include <exception>

#include "platform/core/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/UIMath.h"
#include "platform/ui/ScrollList.h"

namespace platform {

// Takes effect at the next layout; it does not request one.
void UILayout::SetSort(UIComparison comparison) {
    onCustomSort = std::move(comparison);
    sorting = UISorting::Custom;
}

int UILayout::SortByName(SceneObject& a, SceneObject& b) {
    return a.Name().compare(b.Name());
}

std::vector<SceneObject*> UILayout::GetChildList() const {
    std::vector<SceneObject*> list;
    for (auto& c : Object().Children()) {
        if (c->IsDestroyed()) continue;
        // The child's own flag is tested, so children are still listed while a parent is inactive.
        if (hideInactive && !c->ActiveSelf()) continue;
        list.push_back(c.get());
    }
    Sort(list);
    return list;
}

void UILayout::Sort(std::vector<SceneObject*>& children) const {
    std::function<int(SceneObject* const&, SceneObject* const&)> compare;
    switch (sorting) {
        case UISorting::None:
            return;
        case UISorting::Alphabetic:
            compare = [](SceneObject* const& a, SceneObject* const& b) { return SortByName(*a, *b); };
            break;
        case UISorting::Horizontal:
            compare = [](SceneObject* const& a, SceneObject* const& b) {
                float x = a->GetTransform().LocalPosition().x, y = b->GetTransform().LocalPosition().x;
                return x < y ? -1 : (x > y ? 1 : 0);
            };
            break;
        case UISorting::Vertical:
            compare = [](SceneObject* const& a, SceneObject* const& b) {
                float x = a->GetTransform().LocalPosition().y, y = b->GetTransform().LocalPosition().y;
                // The signs are reversed against the horizontal case so that higher children come
                // first: y 50 goes before y -50.
                return x > y ? -1 : (x < y ? 1 : 0);
            };
            break;
        case UISorting::Custom: {
            if (!onCustomSort) return;
            // Sorting with a copy keeps the function alive even if the comparison itself replaces
            // onCustomSort.
            UIComparison custom = onCustomSort;
            bool failed = false;
            compare = [custom, &failed](SceneObject* const& a, SceneObject* const& b) {
                // After one exception the remaining pairs count as equal, so the sort finishes,
                // the error is logged once and no child is lost; the order may be only partly
                // sorted.
                if (failed) return 0;
                try {
                    return custom(*a, *b);
                } catch (const std::exception& e) {
                    failed = true;
                    Log::Error(std::string("A layout comparison failed: ") + e.what());
                } catch (...) {
                    failed = true;
                    Log::Error("A layout comparison failed");
                }
                return 0;
            };
            UIMath::SafeSort(children, compare);
            return;
        }
    }
    UIMath::SafeSort(children, compare);
}

void UILayout::Reposition() {
    // Cleared before the work, so a request made during Layout or by onReposition survives to the
    // next Update.
    relayoutPending = false;
    Layout(GetChildList());
    if (auto* view = Object().GetComponentInParent<ScrollList>()) {
        // The children have just moved, so the old bounds must be dropped before the list is
        // pulled inside them and the scrollbars are updated.
        view->InvalidateBounds();
        if (keepWithinPanel) view->KeepInsideBounds(true);
        view->UpdateScrollbars(false);
    }
    if (onReposition) onReposition();
}

void UILayout::Start() {
    Reposition();
}

void UILayout::Update() {
    if (relayoutPending) Reposition();
}

}  // namespace platform
