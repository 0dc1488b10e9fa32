/*
 * Runs the orbit camera in a stepped engine against a real controller and ground, and compares
 * camera positions with the geometry the settings imply. The Stage fixture lets the character
 * settle first; adding the orbit component afterwards already cuts the camera behind it, so tests
 * can read the position without another step. Two tests leave out the controller or the camera to
 * cover the logged fallbacks.
 */
#include "game/services/fx/ThirdPersonCamera2.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/Collider.h"
#include "platform/engine/DebugDraw.h"
#include "platform/engine/Input.h"
#include "platform/engine/SceneManager.h"
#include "platform/testing/TestEngine.h"

using namespace platform;
using platform::testing::TestEngine;

namespace {

// A character standing on the ground at the origin (capsule 2 high from its feet) and the main camera
// far off.
struct Stage {
    TestEngine engine;
    SceneObject* hero = nullptr;
    ThirdPersonController* controller = nullptr;
    Camera* camera = nullptr;

    explicit Stage(bool withController = true) {
        SceneObject* cam = Scenes().CreateObject("Main Camera");
        cam->SetTag(Camera::kMainCameraTag);
        camera = cam->AddComponent<Camera>();
        // Far from any place the orbit would choose, so an untouched camera is easy to recognise.
        cam->GetTransform().SetPosition({30, 30, 30});
        auto* ground = Scenes().CreateObject("Ground")->AddComponent<BoxCollider>();
        ground->size = {100, 1, 100};
        // The box is 1 thick, so lowering it by half puts its top surface at y = 0.
        ground->GetTransform().SetPosition({0, -0.5f, 0});
        hero = Scenes().CreateObject("Hero");
        hero->GetTransform().SetPosition({0, 0.05f, 0});
        if (withController) {
            hero->SetActive(false);
            controller = hero->AddComponent<ThirdPersonController>();
            // Movement comes from SetMoveInput and Jump in the tests, so pressed keys affect only
            // the camera.
            controller->readsInput = false;
            hero->SetActive(true);
            // Raises the capsule's centre to 1 above the object's position, which is where the
            // expected offsets of 1 and 2 come from.
            hero->GetComponent<CharacterMover>()->center = {0, 1, 0};
        }
        engine->StepFrames(10);  // on the ground; frames have passed for the first smoothing step
    }

    ThirdPersonCamera2* Orbit() { return hero->AddComponent<ThirdPersonCamera2>(); }
    Vector3 CameraAt() const { return camera->GetTransform().Position(); }
};

}  // namespace

TEST(ThirdPersonCamera2, AngleDistanceIsNotTheShorterArc) {
    struct Case {
        // Covers both argument orders, a negative angle (-10 wraps to 350), one above a full turn
        // (370 wraps to 10) and equal angles.
        float a, b, expected;
    } cases[] = {{10, 350, 340}, {350, 10, 340}, {-10, 10, 340}, {370, 20, 10}, {90, 90, 0}};
    for (const Case& k : cases)
        EXPECT_NEAR(ThirdPersonCamera2::AngleDistance(k.a, k.b), k.expected, 1e-3f) << k.a << " " << k.b;
}

TEST(ThirdPersonCamera2, CutsBehindTheCharacterAtDistanceAndHeightFromItsCentre) {
    Stage s;
    ThirdPersonCamera2* orbit = s.Orbit();
    EXPECT_NEAR(orbit->centerOffset.y, 1, 1e-4f);
    EXPECT_NEAR(orbit->headOffset.y, 2, 1e-4f);
    Vector3 at = s.CameraAt();
    EXPECT_NEAR(at.x, 0, 1e-2f);
    // The character faces along +z at yaw 0, so behind it is -7 in z, the default distance.
    EXPECT_NEAR(at.z, -7, 1e-2f);
    // Centre offset 1 plus the default height 3, above wherever the character came to rest.
    EXPECT_NEAR(at.y, s.hero->GetTransform().Position().y + 1 + 3, 0.2f);  // smoothed in one frame
    // It looks towards the character, down at it.
    Vector3 forward = s.camera->GetTransform().Forward();
    EXPECT_GT(forward.z, 0.8f);
    EXPECT_LT(forward.y, 0);

    orbit->DebugDrawStuff();
    ASSERT_EQ(DebugDraw::Lines().size(), 1u);
    EXPECT_NEAR(DebugDraw::Lines()[0].to.y - DebugDraw::Lines()[0].from.y, 2, 1e-4f);
}

TEST(ThirdPersonCamera2, FollowsATurnSlowlyAndHoldingFire2SnapsBehindTheCharacter) {
    Stage s;
    s.Orbit();
    s.controller->SetMoveInput({1, 0});  // turns to walk along +x
    s.engine->StepSeconds(0.5);
    s.controller->SetMoveInput({});
    s.engine->StepSeconds(0.5);
    float yaw = s.hero->GetTransform().EulerAngles().y;
    ASSERT_NEAR(yaw, 90, 10);
    Vector3 behind = s.CameraAt() - s.hero->GetTransform().Position();
    // One second has passed since the turn began and angularMaxSpeed is 15, so the yaw can have
    // changed by about 15 degrees; 16 leaves a small margin. Sideways, that is under 2 units of
    // the 7.
    EXPECT_LT(std::fabs(behind.x), 7 * std::sin(16 * kDeg2Rad));  // at most 15 degrees a second
    // This key drives the "Fire2" button and stays down during the following two seconds.
    Input::Script().PressKey(KeyId::LeftAlt);
    s.engine->StepSeconds(2);
    behind = s.CameraAt() - s.hero->GetTransform().Position();
    Vector3 expected = Quaternion::Euler(0, yaw, 0) * Vector3{0, 0, -7};
    EXPECT_NEAR(behind.x, expected.x, 0.1f);
    EXPECT_NEAR(behind.z, expected.z, 0.1f);
}

TEST(ThirdPersonCamera2, HoldsItsHeightDuringAJumpThatStaysWithinFiveUnits) {
    Stage s;
    s.Orbit();
    s.engine->StepSeconds(1);
    float resting = s.CameraAt().y;
    // Far below the 5 units at which the camera would start to follow a rising character.
    s.controller->jumpHeight = 1;
    s.controller->Jump();
    s.engine->Step();
    ASSERT_TRUE(s.controller->IsJumping());
    float peak = 0, highest = resting;
    // Samples both heights after each step, because a brief rise of the camera would be missed by
    // looking only at the end.
    s.engine->StepUntil(
        [&] {
            peak = std::max(peak, s.hero->GetTransform().Position().y);
            highest = std::max(highest, s.CameraAt().y);
            return !s.controller->IsJumping();
        },
        200);
    // Proves that the character really left the ground; without it the next check would pass on a
    // jump that never happened.
    EXPECT_GT(peak, 0.5f);
    EXPECT_NEAR(highest, resting, 0.01f);
}

TEST(ThirdPersonCamera2, WithoutAMoverItLogsAndLeavesTheCameraAlone) {
    Stage s(false);
    s.Orbit();
    s.engine->StepFrames(3);
    EXPECT_TRUE(s.engine.Log().Contains(
        "Please assign a target to the camera that has a ThirdPersonController script attached."));
    // Compared exactly: the enabling cut and the later steps all return before writing to the
    // camera.
    EXPECT_EQ(s.CameraAt(), (Vector3{30, 30, 30}));
}

TEST(ThirdPersonCamera2, WithoutACameraItLogsAndSwitchesOff) {
    // Uses a bare engine because the Stage fixture would create a main camera for the orbit to
    // find.
    TestEngine engine;
    SceneObject* hero = Scenes().CreateObject("Hero");
    auto* orbit = hero->AddComponent<ThirdPersonCamera2>();
    EXPECT_TRUE(engine.Log().Contains("Please assign a camera to the ThirdPersonCamera script."));
    EXPECT_FALSE(orbit->Enabled());
}
