#pragma once
// Children in cells of one size: in rows (horizontal arrangement) or columns (vertical), maxPerLine to a
// line (0 for one unbroken line). The pivot places the block of cells around the grid's position.
#include "platform/ui/UILayout.h"
#include "platform/ui/UIMath.h"

namespace platform {

class CellGrid : public UILayout {
public:
    enum class Arrangement { Horizontal, Vertical };

    Arrangement arrangement = Arrangement::Horizontal;
    float cellWidth = 200;
    float cellHeight = 200;
    int maxPerLine = 0;
    UIPivot pivot = UIPivot::TopLeft;

protected:
    void Layout(const std::vector<SceneObject*>& children) override;
};

}  // namespace platform
