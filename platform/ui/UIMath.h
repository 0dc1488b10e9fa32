#pragma once
// Small computations the widgets share: pivots, springs, widget bounds and a sort that is safe with any
// comparison.
#include <functional>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

class SceneObject;
class Transform;

// Nine points of a rectangle.
enum class UIPivot { TopLeft, Top, TopRight, Left, Center, Right, BottomLeft, Bottom, BottomRight };

class UIMath {
public:
    // (0, 0) at the bottom-left, (1, 1) at the top-right.
    static Vector2 PivotOffset(UIPivot pivot);

    // One step of a velocity that dies away: answers the distance it carries in `deltaTime` and
    // leaves the remaining velocity in `velocity`. Velocity is in units per second; over an unlimited
    // time it carries velocity / strength.
    static Vector3 SpringDampen(Vector3& velocity, float strength, float deltaTime);
    // How far a spring of `strength` closes the gap in `deltaTime` (0..1), the same at any frame rate.
    static float SpringLerp(float strength, float deltaTime);
    static Vector3 SpringLerp(Vector3 from, Vector3 to, float strength, float deltaTime);

    // Bounds of the widgets on `content` and below it, in the local space of `relativeTo`. Inactive
    // objects and disabled widgets count only with `considerInactive`. False when there is no widget.
    static bool CalculateRelativeWidgetBounds(const Transform& relativeTo, const SceneObject& content,
                                              bool considerInactive, Bounds& out);

    // A stable merge sort by a three-way comparison (below zero: a first). It only ever compares
    // elements of the range and always ends, so a comparison that contradicts itself gives some order
    // instead of undefined behaviour.
    template <typename T>
    static void SafeSort(std::vector<T>& items, const std::function<int(const T&, const T&)>& compare);
};

template <typename T>
void UIMath::SafeSort(std::vector<T>& items, const std::function<int(const T&, const T&)>& compare) {
    size_t n = items.size();
    if (n < 2 || !compare) return;
    std::vector<T> buffer(items);
    for (size_t width = 1; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
            size_t i = lo, j = mid, k = lo;
            while (i < mid && j < hi)
                buffer[k++] = compare(items[j], items[i]) < 0 ? items[j++] : items[i++];
            while (i < mid)
                buffer[k++] = items[i++];
            while (j < hi)
                buffer[k++] = items[j++];
        }
        items.swap(buffer);
    }
}

}  // namespace platform
