#pragma once
// Debug lines, kept as data: what the latest frame that drew any asked for, for tests and debug views
// to read. A frame's first line drops the lines of earlier frames.
//
//   DebugDraw::Line(from, to, Color{0, 1, 0, 1});
//   for (const DebugDraw::Segment& s : DebugDraw::Lines()) ...
#include <vector>

#include "platform/core/Math.h"

namespace platform {

class DebugDraw {
public:
    struct Segment {
        Vector3 from, to;
        Color color;
    };

    static void Line(Vector3 from, Vector3 to, Color color = Color::White());
    static const std::vector<Segment>& Lines();
};

}  // namespace platform
