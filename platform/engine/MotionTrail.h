#pragma once
// A trail drawn behind a moving object: the world points it passed in the last `time` seconds, newest
// last. Clear forgets them, so that a reused object does not draw a streak from where it was before.
//
//   trail->time = 0.3f;
//   trail->Clear();   // after a teleport
#include <vector>

#include "platform/core/Math.h"
#include "platform/engine/Renderer.h"

namespace platform {

class MotionTrail : public Renderer {
public:
    static constexpr auto CopyMembers() {
        return std::tuple_cat(Renderer::CopyMembers(), CopyFresh(&MotionTrail::points_));
    }

    // Seconds a point stays.
    float time = 0.5f;

    struct Point {
        Vector3 position;
        double at;
    };
    const std::vector<Point>& Points() const { return points_; }
    void Clear() { points_.clear(); }

protected:
    void AfterUpdate() override;

private:
    std::vector<Point> points_;
};

}  // namespace platform
