/*
 * Checks the rig on a real engine: where it places the camera, how a shake runs out, and how a
 * changed view carries over into the next placement. RigStage supplies the hero, the camera object
 * and the rig; a test sets fields, steps frames and then reads the camera's transform.
 */
#include "platform/engine/CameraRig.h"

#include <gtest/gtest.h>

#include "platform/engine/SceneManager.h"
#include "platform/testing/TestEngine.h"

using namespace platform;
using platform::testing::TestEngine;

namespace {

struct RigStage {
    TestEngine engine;
    SceneObject* hero = engine->Scenes().CreateObject("Hero");
    SceneObject* cam = engine->Scenes().CreateObject("Main Camera");
    CameraRig* rig = cam->AddComponent<CameraRig>();

    RigStage() {
        hero->GetTransform().SetPosition({1, 0, 2});
        rig->target = hero->GetHandle();
    }
};

void ExpectNear(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

}  // namespace

TEST(CameraRig, PlacesTheCameraBehindTheTargetAlongItsOwnForwardAxis) {
    RigStage stage;
    stage.rig->verticalOffset = 1;
    stage.rig->desiredDistance = 5;
    stage.cam->GetTransform().SetRotation(Quaternion::Euler(0, 90, 0));  // looking along +x
    stage.engine->StepFrames(1);
    // Turned 90 degrees about y the camera looks along +x, so 5 behind the hero at x 1 is x -4.
    ExpectNear(stage.cam->GetTransform().Position(), {1 - 5, 1, 2});

    // Without a target it leaves the camera where it is.
    stage.rig->target = {};
    stage.cam->GetTransform().SetPosition({9, 9, 9});
    stage.engine->StepFrames(1);
    ExpectNear(stage.cam->GetTransform().Position(), {9, 9, 9});
}

TEST(CameraRig, AShakeDiesAwayAndAWeakerOneDoesNotCutItShort) {
    RigStage stage;
    stage.rig->Shake(0.5f);
    stage.rig->Shake(0.25f);
    stage.rig->Shake(std::nanf(""));
    EXPECT_EQ(stage.rig->ShakeLeft(), 0.5f);
    bool moved = false;
    for (int i = 0; i < 5; ++i) {
        stage.engine->StepFrames(1);
        Vector3 off = stage.cam->GetTransform().Position() - stage.rig->RestPosition();
        // Each axis reaches at most 0.5 x 0.1 = 0.05, so the diagonal is about 0.071, inside the
        // 0.075 allowed here.
        EXPECT_LE(off.Magnitude(), 0.5f * stage.rig->shakeScale * 1.5f);
        moved |= off.SqrMagnitude() > 0;
    }
    EXPECT_TRUE(moved);
    while (stage.rig->ShakeLeft() > 0)
        stage.engine->StepFrames(1);
    // The frame that brings the shake to zero still drew an offset first, so one more is needed to
    // settle at rest.
    stage.engine->StepFrames(1);
    ExpectNear(stage.cam->GetTransform().Position(), stage.rig->RestPosition());
}

TEST(CameraRig, TheFollowComponentChangesTheView) {
    RigStage stage;
    auto* follow = stage.cam->AddComponent<CameraRigFollow>();
    follow->ChangeView({1, 0, -8}, {1, 0, 2});
    ExpectNear(stage.cam->GetTransform().Forward(), {0, 0, 1});
    stage.engine->StepFrames(1);
    ExpectNear(stage.cam->GetTransform().Position(), Vector3(1, 0.15f, 2 - 3.8f));
}
