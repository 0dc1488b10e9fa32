/*
 * Sets the local positions of children in a grid, in two passes. The first measures each child's
 * scaled bounds and keeps the widest of each column and the tallest of each row. The second places
 * the cells and needs those maxima complete.
 */
#include "platform/ui/CellTable.h"

#include <algorithm>

#include "platform/engine/SceneObject.h"
#include "platform/ui/UIMath.h"

namespace platform {

void CellTable::Layout(const std::vector<SceneObject*>& children) {
    size_t n = children.size();
    if (n == 0) return;
    size_t cols = columns > 0 ? static_cast<size_t>(columns) : n;
    // Rounds up, so a part-filled last row counts: 7 children in 3 columns give (7 + 2) / 3 = 3
    // rows.
    size_t rows = (n + cols - 1) / cols;
    std::vector<Bounds> bounds(n);
    std::vector<float> colWidth(cols, 0), rowHeight(rows, 0);
    for (size_t i = 0; i < n; ++i) {
        SceneObject& c = *children[i];
        if (!UIMath::CalculateRelativeWidgetBounds(c.GetTransform(), c, !hideInactive, bounds[i]))
            bounds[i] = {};
        Vector3 s = Vector3::Scale(bounds[i].Size(), c.GetTransform().LocalScale());
        colWidth[i % cols] = std::max(colWidth[i % cols], s.x);
        rowHeight[i / cols] = std::max(rowHeight[i / cols], s.y);
    }
    float y = 0;
    for (size_t r = 0; r < rows; ++r) {
        float x = 0;
        for (size_t col = 0; col < cols; ++col) {
            size_t i = r * cols + col;
            if (i >= n) break;
            Transform& t = children[i]->GetTransform();
            Vector3 scale = t.LocalScale();
            Vector3 mn = Vector3::Scale(bounds[i].Min(), scale), mx = Vector3::Scale(bounds[i].Max(), scale);
            Vector3 p = t.LocalPosition();
            // Subtracting the content's minimum puts its left edge, not its pivot, at the padding:
            // x 0, padding 5 and minimum -20 give 25.
            p.x = x + padding.x - mn.x;
            p.y = direction == Direction::Down ? -(y + padding.y) - mx.y : y + padding.y - mn.y;
            t.SetLocalPosition(p);
            x += colWidth[col] + padding.x * 2;
        }
        y += rowHeight[r] + padding.y * 2;
    }
}

}  // namespace platform
