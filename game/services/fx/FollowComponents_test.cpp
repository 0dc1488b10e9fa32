/*
 * Checks the components that tie one object's position or rotation to another's. The tests place
 * objects in world space with At, set the targets, and run one Step so that Start and the first
 * Update have happened. They then move or clear a target and check whether the follower reacts or
 * holds still. Offsets captured in Start depend on where objects stood before that first Step, so
 * placement has to come first.
 */
#include <gtest/gtest.h>

#include "game/services/fx/FollowFamilia.h"
#include "game/services/fx/FollowTargetFixed.h"
#include "game/services/fx/FollowTargetRotation.h"
#include "game/services/fx/FollowTwoTargetRotationYtoZ.h"
#include "game/services/fx/RigTesting.h"
#include "platform/engine/SceneManager.h"
#include "platform/testing/TestEngine.h"

using namespace platform;
using platform::testing::TestEngine;
using namespace rig_testing;

namespace {

// Compares rotations instead of angle triples, because different triples can mean the same
// rotation: 75 and -285 about z are equal.
void ExpectEuler(Vector3 actual, Vector3 expected) {
    Quaternion a = Quaternion::Euler(actual), e = Quaternion::Euler(expected);
    EXPECT_LT(Quaternion::Angle(a, e), 0.01f) << actual.x << " " << actual.y << " " << actual.z;
}

}  // namespace

// The captured offset is (5, 0, 0) - (1, 1, 0) = (4, -1, 0). With the target at (10, 0, 2) the
// anchor belongs at (6, 1, 2), and calling UpdatePosition directly puts it there without waiting
// for a frame.
TEST(FollowTargetFixed, KeepsTheOffsetItStartedWithAndIdlesWithoutTarget) {
    TestEngine engine;
    SceneObject* target = At("Target", {5, 0, 0});
    SceneObject* anchor = At("Anchor", {1, 1, 0});
    auto* follow = anchor->AddComponent<FollowTargetFixed>();
    follow->Target = target->GetHandle();
    engine->Step();
    EXPECT_EQ(follow->offset, (Vector3{4, -1, 0}));
    target->GetTransform().SetPosition({10, 0, 2});
    follow->UpdatePosition();
    EXPECT_EQ(anchor->GetTransform().Position(), (Vector3{6, 1, 2}));

    follow->Target = {};
    engine->Step();
    EXPECT_EQ(anchor->GetTransform().Position(), (Vector3{6, 1, 2}));
}

// The target's pitch of 20 must be ignored since RotateX is off; its yaw of 70 passes through and
// the offset supplies the 90 about x.
TEST(FollowTargetRotation, CopiesTheChosenLocalAxesPlusTheOffset) {
    TestEngine engine;
    SceneObject* target = At("Camera", {});
    target->GetTransform().SetLocalEulerAngles({20, 70, 0});
    SceneObject* map = At("Map", {});
    auto* follow = map->AddComponent<FollowTargetRotation>();
    follow->Target = target->GetHandle();
    follow->RotateY = true;
    follow->offset = {90, 0, 0};
    engine->Step();
    ExpectEuler(map->GetTransform().EulerAngles(), {90, 70, 0});
}

// The yaws give 100 - 30 = 70, and the z offset of 5 makes 75.
TEST(FollowTwoTargetRotationYtoZ, TurnsByTheYawDifferenceAndHoldsWithoutBothTargets) {
    TestEngine engine;
    SceneObject* camera = At("Camera", {});
    camera->GetTransform().SetLocalEulerAngles({0, 100, 0});
    SceneObject* fighter = At("Fighter", {});
    fighter->GetTransform().SetLocalEulerAngles({0, 30, 0});
    SceneObject* arrow = At("Arrow", {});
    auto* follow = arrow->AddComponent<FollowTwoTargetRotationYtoZ>();
    follow->Target = camera->GetHandle();
    follow->Target2 = fighter->GetHandle();
    follow->offset = {0, 0, 5};
    engine->Step();
    ExpectEuler(arrow->GetTransform().EulerAngles(), {0, 0, 75});

    // The camera turns as well, so an arrow that still followed it would leave 75.
    follow->Target2 = {};
    camera->GetTransform().SetLocalEulerAngles({0, 0, 0});
    engine->Step();
    ExpectEuler(arrow->GetTransform().EulerAngles(), {0, 0, 75});
}

// Speed is twice the squared distance, with the square capped at 25: 3 gives 18, 1 gives 2, and 10
// would give 200 but stops at 50.
TEST(FollowFamilia, TrailsAtTwiceTheSquaredDistanceCappedAtFiftyAndDiesWithItsOwner) {
    struct Case {
        float behind, speed;
    } cases[] = {{3, 18}, {10, 50}, {1, 2}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.behind);
        TestEngine engine;
        SceneObject* owner = At("Owner", {0, 0, 0});
        SceneObject* pet = At("Pet", {-1, 0, 0}, owner);
        auto* follow = pet->AddComponent<FollowFamilia>();
        follow->Target = owner->GetHandle();
        engine->Step();  // starts: offset (-1, 0, 0), detached
        EXPECT_EQ(pet->GetTransform().Parent(), nullptr);
        // The resting place is x = -1, so this puts the pet exactly `behind` units away from it.
        pet->GetTransform().SetPosition({-1 - k.behind, 0, 0});
        engine->Step();
        float moved = pet->GetTransform().Position().x - (-1 - k.behind);
        EXPECT_NEAR(moved, k.speed * engine->GetTime().DeltaTime(), 1e-4f);
        EXPECT_NEAR(pet->GetTransform().Forward().x, 1, 1e-4f);

        // The pet destroys itself in its own Update, so it needs a frame after its owner is gone.
        // The handle can be tested afterwards, unlike the raw pointer.
        Handle<SceneObject> handle = pet->GetHandle();
        Scenes().Destroy(owner);
        engine->StepFrames(2);
        EXPECT_FALSE(handle);
    }
}
