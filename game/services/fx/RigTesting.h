#pragma once
// Small helpers of the camera rigs' tests: objects placed in the world and vector comparisons.
#include <gtest/gtest.h>

#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"

namespace rig_testing {

inline platform::SceneObject* At(const char* name, platform::Vector3 p,
                                 platform::SceneObject* parent = nullptr) {
    platform::SceneObject* o = platform::Scenes().CreateObject(name, parent);
    o->GetTransform().SetPosition(p);
    return o;
}

inline void ExpectNear(platform::Vector3 a, platform::Vector3 b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

}  // namespace rig_testing
