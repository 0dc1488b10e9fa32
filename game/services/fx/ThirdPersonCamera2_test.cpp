#include "game/services/fx/ThirdPersonCamera2.h"

#include <gtest/gtest.h>

#include "platform/engine/DebugDraw.h"
#include "platform/engine/Input.h"
#include "platform/engine/SceneManager.h"
#include "platform/testing/TestEngine.h"

using namespace platform;
using platform::testing::TestEngine;

namespace {

// A character standing at the origin (capsule 2 high from its feet) and the main camera far off.
struct Stage {
    TestEngine engine;
    SceneObject* hero = nullptr;
    ThirdPersonController* controller = nullptr;
    Camera* camera = nullptr;

    explicit Stage(bool withController = true) {
        SceneObject* cam = Scenes().CreateObject("Main Camera");
        cam->SetTag(Camera::kMainCameraTag);
        camera = cam->AddComponent<Camera>();
        cam->GetTransform().SetPosition({30, 30, 30});
        hero = Scenes().CreateObject("Hero");
        if (withController) {
            hero->SetActive(false);
            controller = hero->AddComponent<ThirdPersonController>();
            controller->readsInput = false;
            hero->SetActive(true);
            hero->GetComponent<CharacterMover>()->center = {0, 1, 0};
        }
        engine->Step();  // a frame has passed: the first smoothing step has time to act
    }

    ThirdPersonCamera2* Orbit() { return hero->AddComponent<ThirdPersonCamera2>(); }
    Vector3 CameraAt() const { return camera->GetTransform().Position(); }
};

}  // namespace

TEST(ThirdPersonCamera2, AngleDistanceIsNotTheShorterArc) {
    struct Case {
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
    EXPECT_NEAR(at.z, -7, 1e-2f);
    EXPECT_NEAR(at.y, s.hero->GetTransform().Position().y + 1 + 3, 0.2f);  // smoothed in one frame
    // It looks towards the character, down at it.
    Vector3 forward = s.camera->GetTransform().Forward();
    EXPECT_GT(forward.z, 0.8f);
    EXPECT_LT(forward.y, 0);

    orbit->DebugDrawStuff();
    ASSERT_EQ(DebugDraw::Lines().size(), 1u);
    EXPECT_NEAR(DebugDraw::Lines()[0].to.y - DebugDraw::Lines()[0].from.y, 2, 1e-4f);
}

TEST(ThirdPersonCamera2, HoldingFire2SwingsBehindTheTurnedCharacter) {
    Stage s;
    s.Orbit();
    s.hero->GetTransform().SetEulerAngles({0, 90, 0});
    s.engine->StepSeconds(1);
    EXPECT_NEAR(s.CameraAt().z, -7, 0.5f);  // the lock-camera timer holds it still
    Input::Script().PressKey(KeyCode::LeftAlt);
    s.engine->StepSeconds(2);
    Vector3 at = s.CameraAt();
    EXPECT_NEAR(at.x, -7, 0.1f);
    EXPECT_NEAR(at.z, 0, 0.1f);
}

TEST(ThirdPersonCamera2, WithoutAMoverItLogsAndLeavesTheCameraAlone) {
    Stage s(false);
    s.Orbit();
    s.engine->StepFrames(3);
    EXPECT_TRUE(s.engine.Log().Contains(
        "Please assign a target to the camera that has a ThirdPersonController script attached."));
    EXPECT_EQ(s.CameraAt(), (Vector3{30, 30, 30}));
}

TEST(ThirdPersonCamera2, WithoutACameraItLogsAndSwitchesOff) {
    TestEngine engine;
    SceneObject* hero = Scenes().CreateObject("Hero");
    auto* orbit = hero->AddComponent<ThirdPersonCamera2>();
    EXPECT_TRUE(engine.Log().Contains("Please assign a camera to the ThirdPersonCamera script."));
    EXPECT_FALSE(orbit->Enabled());
}
