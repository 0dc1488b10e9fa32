/*
 * Keeps debug lines in a record held by the engine and stamped with a frame number. Line empties
 * the record when the stamp is not the current frame; Lines only reads, so old lines stay until
 * another is drawn.
 */
#include "platform/engine/DebugDraw.h"

#include "platform/engine/Engine.h"

namespace platform {

namespace {
struct DebugLines {
    long frame = -1;
    std::vector<DebugDraw::Segment> lines;
};
}  // namespace

void DebugDraw::Line(Vector3 from, Vector3 to, Color color) {
    Engine& engine = Engine::Require();
    auto& state = engine.Single<DebugLines>();
    long frame = engine.GetTime().FrameCount();
    if (state.frame != frame) {
        state.lines.clear();
        state.frame = frame;
    }
    state.lines.push_back({from, to, color});
}

const std::vector<DebugDraw::Segment>& DebugDraw::Lines() {
    return Engine::Require().Single<DebugLines>().lines;
}

}  // namespace platform
