#pragma once
// Children in rows and columns sized to their content (the bounds of their widgets): `columns` to a row
// (0 for one row), each cell padded on every side; rows go down (or up).
#include "platform/core/Math.h"
#include "platform/ui/UILayout.h"

namespace platform {

class CellTable : public UILayout {
public:
    enum class Direction { Down, Up };

    int columns = 0;
    Direction direction = Direction::Down;
    Vector2 padding;

protected:
    void Layout(const std::vector<SceneObject*>& children) override;
};

}  // namespace platform
