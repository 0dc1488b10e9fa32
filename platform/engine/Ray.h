#pragma once
// A half-line from an origin along a direction, as cameras produce them for picking and ray casts.
#include "platform/core/Math.h"

namespace platform {

struct Ray {
    Vector3 origin;
    // Unit length when made by a camera.
    Vector3 direction = Vector3::Forward();

    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace platform
