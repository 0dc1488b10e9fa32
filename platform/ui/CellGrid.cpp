/*
 * Fills cells line by line, then shifts the block by its pivot. Rows go down along negative y, and
 * children keep their own z.
 */
#include "platform/ui/CellGrid.h"

#include <algorithm>

#include "platform/engine/SceneObject.h"

namespace platform {

void CellGrid::Layout(const std::vector<SceneObject*>& children) {
    int n = static_cast<int>(children.size());
    if (n == 0) return;
    int perLine = maxPerLine > 0 ? maxPerLine : n;
    // Rounds up: 5 children at 2 per line make (5 + 1) / 2 = 3 lines.
    int lines = (n + perLine - 1) / perLine;
    int across = std::min(n, perLine);
    int cols = arrangement == Arrangement::Horizontal ? across : lines;
    int rows = arrangement == Arrangement::Horizontal ? lines : across;
    // The block spans from the first cell's centre to the last one's; the pivot picks its anchor point.
    Vector2 po = UIMath::PivotOffset(pivot);
    float spanX = (cols - 1) * cellWidth, spanY = (rows - 1) * cellHeight;
    // Two columns and three rows of 100 x 50, centred, give fx = 50 and fy = -50, so the first
    // cell lands on (-50, 50).
    float fx = Lerp(0, spanX, po.x), fy = Lerp(-spanY, 0, po.y);
    for (int i = 0; i < n; ++i) {
        int a = i % perLine, b = i / perLine;
        int x = arrangement == Arrangement::Horizontal ? a : b;
        int y = arrangement == Arrangement::Horizontal ? b : a;
        Transform& t = children[static_cast<size_t>(i)]->GetTransform();
        Vector3 p = t.LocalPosition();
        t.SetLocalPosition({cellWidth * x - fx, -cellHeight * y - fy, p.z});
    }
}

}  // namespace platform
