/*
 * Checks both camera modes by placing the objects, running one frame and comparing the camera's
 * position and view direction with values worked out by hand.
 */
#include "game/services/fx/StageCameraController.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/services/fx/RigTesting.h"
#include "platform/engine/SceneManager.h"
#include "platform/testing/TestEngine.h"

using namespace platform;
using platform::testing::TestEngine;
using namespace rig_testing;

// A yaw of 90 faces +x, so the eye point (1, 1.5, 1) moved 2 units forward gives (3, 1.5, 1),
// looking back along -x. The target is set too, to prove that Focus wins.
TEST(StageCameraController, FocusGivesTheCloseUpEvenWithATarget) {
    TestEngine engine;
    SceneObject* focus = Scenes().CreateObject("Focus");
    focus->GetTransform().SetPosition({1, 0, 1});
    focus->GetTransform().SetEulerAngles({0, 90, 0});  // facing +x
    SceneObject* target = Scenes().CreateObject("Target");
    SceneObject* cam = Scenes().CreateObject("Camera");
    auto* stage = cam->AddComponent<StageCameraController>();
    stage->Focus = focus->GetHandle();
    stage->Target = target->GetHandle();
    engine->Step();
    ExpectNear(cam->GetTransform().Position(), {3, 1.5f, 1});
    ExpectNear(cam->GetTransform().Forward(), {-1, 0, 0});
}

// The camera starts at the origin and looks along +z, so z becomes 10 - 3 = 7. The expected x and
// y are computed from the same game time that the update used.
TEST(StageCameraController, OrbitsAtDistanceDriftingWithTimeAndIdlesWithNeither) {
    TestEngine engine;
    SceneObject* target = Scenes().CreateObject("Target");
    target->GetTransform().SetPosition({0, 0, 10});
    SceneObject* cam = Scenes().CreateObject("Camera");
    auto* stage = cam->AddComponent<StageCameraController>();
    stage->Target = target->GetHandle();
    engine->Step();
    auto t = static_cast<float>(engine->GetTime().GameTime());
    ExpectNear(cam->GetTransform().Position(), {2 * std::sin(0.5f * t), 0.25f * std::sin(2 * t) + 0.25f, 7});
    ExpectNear(cam->GetTransform().Forward(), {0, 0, 1});  // looked from where it stood before moving

    // Time still advances in this step, so an exactly equal position shows that the camera wasn't
    // moved at all.
    stage->Target = {};
    Vector3 before = cam->GetTransform().Position();
    engine->Step();
    EXPECT_EQ(cam->GetTransform().Position(), before);
}
