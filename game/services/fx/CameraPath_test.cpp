/*
 * Follows the main camera, the time scale and the active slot as cut-ins start, replace each
 * other, end or are destroyed. Each test builds a Rig, switches cut-ins on and steps the engine,
 * because the camera is moved after a frame's updates and destroyed objects go away during a step.
 * Each cut-in stands at its own x position, so the camera's place shows which one is driving it.
 */
#include "game/services/fx/CameraPath.h"

#include <gtest/gtest.h>

#include "game/services/fx/RigTesting.h"
#include "platform/engine/Camera.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/testing/TestEngine.h"

using namespace platform;
using platform::testing::TestEngine;
using namespace rig_testing;

namespace {

// Holds an engine with a tagged main camera at a known pose. The engine is declared first because
// the constructor creates scene objects in it.
struct Rig {
    TestEngine engine;
    Camera* main = nullptr;
    const Vector3 startPos{1, 2, 3};
    const Quaternion startRot = Quaternion::Euler(0, 30, 0);

    Rig() {
        SceneObject* o = Scenes().CreateObject("Main Camera");
        // The tag is needed for Camera::Main() to find this camera; without it the cut-ins would
        // have nothing to drive.
        o->SetTag(Camera::kMainCameraTag);
        main = o->AddComponent<Camera>();
        o->GetTransform().SetPosition(startPos);
        o->GetTransform().SetRotation(startRot);
        engine->Step();
    }

    // A cut-in whose animated camera stands at `at`, made inactive and then switched on, as a copied
    // template would be.
    CameraPath* CutIn(const char* name, bool selfApplyOnly, Vector3 at) {
        SceneObject* root = Scenes().CreateObject(name);
        // Inactive while it is set up, so WhenEnabled runs at SetActive(true) with IsSelfApplyOnly
        // and GO already filled in. Otherwise it would decide whether to yield on the default
        // value.
        root->SetActive(false);
        SceneObject* cam = Scenes().CreateObject("Cam", root);
        cam->GetTransform().SetPosition(at);
        auto* path = root->AddComponent<CameraPath>();
        path->CameraObject = cam->GetHandle();
        path->GO = root->GetHandle();
        path->IsSelfApplyOnly = selfApplyOnly;
        // Differs from both the default 20 and the resting 50, so a test can tell that this value
        // reached the camera.
        path->FOV = 25;
        root->SetActive(true);
        return path;
    }

    Vector3 CameraAt() const { return main->GetTransform().Position(); }
    float TimeScale() { return engine->GetTime().TimeScale(); }
};

}  // namespace

TEST(CameraPath, ASelfApplyOnlyCutInYieldsToTheActiveOneAndNeverCountsAsExclusive) {
    Rig r;
    CameraPath* own = r.CutIn("Own", true, {5, 0, 0});
    r.engine->Step();
    EXPECT_EQ(CameraPath::ins(), own);
    EXPECT_FALSE(CameraPath::IsExclusiveMode());
    ExpectNear(r.CameraAt(), {5, 0, 0});
    EXPECT_FLOAT_EQ(r.main->fieldOfView, 25);

    CameraPath* late = r.CutIn("Late", true, {9, 0, 0});
    // Taken while the cut-in still exists, since the raw pointer cannot be used to ask whether it
    // was destroyed.
    Handle<CameraPath> lateHandle = late->HandleOf<CameraPath>();
    r.engine->Step();
    EXPECT_FALSE(lateHandle);
    EXPECT_EQ(CameraPath::ins(), own);
    // The late cut-in set the view to 50 as it was destroyed, so one more frame lets the active
    // one write its 25 again.
    r.engine->Step();
    ExpectNear(r.CameraAt(), {5, 0, 0});
    EXPECT_FLOAT_EQ(r.main->fieldOfView, 25);
}

TEST(CameraPath, TwoExclusiveCutInsEndOnThePoseFromBeforeTheFirst) {
    Rig r;
    CameraPath* first = r.CutIn("First", false, {5, 0, 0});
    Handle<CameraPath> firstHandle = first->HandleOf<CameraPath>();
    r.engine->Step();
    EXPECT_TRUE(CameraPath::IsExclusiveMode());
    ExpectNear(r.CameraAt(), {5, 0, 0});

    CameraPath* second = r.CutIn("Second", false, {7, 0, 0});
    Handle<CameraPath> secondHandle = second->HandleOf<CameraPath>();
    // Destroys the first cut-in and lets the second drive the camera. The first one's teardown
    // must not empty the slot, which already belongs to the second.
    r.engine->Step();
    EXPECT_FALSE(firstHandle);
    EXPECT_EQ(CameraPath::ins(), second);
    ExpectNear(r.CameraAt(), {7, 0, 0});

    second->Object().CallNamed("TimeScale", 0.25f);
    EXPECT_FLOAT_EQ(r.TimeScale(), 0.25f);
    // The camera stood at x = 5 when the second took over, so returning to startPos shows that it
    // inherited the first one's saved pose.
    second->Object().CallNamed("End");
    EXPECT_EQ(CameraPath::ins(), nullptr);
    EXPECT_FALSE(CameraPath::IsExclusiveMode());
    ExpectNear(r.CameraAt(), r.startPos);
    EXPECT_LT(Quaternion::Angle(r.main->GetTransform().Rotation(), r.startRot), 0.1f);
    EXPECT_FLOAT_EQ(r.main->fieldOfView, 50);
    EXPECT_FLOAT_EQ(r.TimeScale(), 1);
    // End only asks for the destruction; the object is gone after this step.
    r.engine->Step();
    EXPECT_FALSE(secondHandle);
}

TEST(CameraPath, ACutInDestroyedWithoutEndRestoresViewAndTimeButLeavesThePose) {
    Rig r;
    CameraPath* cut = r.CutIn("Cut", false, {5, 0, 0});
    r.engine->Step();
    cut->Object().CallNamed("TimeScale", 0.5f);
    // Skips End, so only WhenDestroyed runs, and that does not use the saved pose.
    Scenes().Destroy(&cut->Object());
    r.engine->Step();
    EXPECT_EQ(CameraPath::ins(), nullptr);
    EXPECT_FLOAT_EQ(r.main->fieldOfView, 50);
    EXPECT_FLOAT_EQ(r.TimeScale(), 1);
    ExpectNear(r.CameraAt(), {5, 0, 0});

    // The next one takes the camera afresh and, when it ends, returns it to where the last one left it.
    CameraPath* next = r.CutIn("Next", true, {8, 0, 0});
    r.engine->Step();
    EXPECT_EQ(CameraPath::ins(), next);
    // Its saved pose was read at x = 5, where the destroyed cut-in left the camera, not at the
    // rig's starting point.
    next->End();
    ExpectNear(r.CameraAt(), {5, 0, 0});
}

TEST(CameraPath, EndAndTimeScaleOfACutInThatIsNotActiveChangeNothing) {
    Rig r;
    CameraPath* active = r.CutIn("Active", false, {5, 0, 0});
    r.engine->Step();
    SceneObject* idle = Scenes().CreateObject("Idle");
    // Never enabled, so it never claims the slot and both calls below must return at their first
    // check.
    idle->SetActive(false);
    auto* other = idle->AddComponent<CameraPath>();
    other->TimeScale(0.1f);
    other->End();
    EXPECT_FLOAT_EQ(r.TimeScale(), 1);
    EXPECT_EQ(CameraPath::ins(), active);
    r.engine->Step();
    ExpectNear(r.CameraAt(), {5, 0, 0});
    // End would have destroyed the object if it had gone past that check, as GO is unset and the
    // root is then the object itself.
    EXPECT_FALSE(idle->IsDestroyed());
}
