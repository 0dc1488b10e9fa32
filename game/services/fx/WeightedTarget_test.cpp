/*
 * Checks the aim point's goal, glide, hosting and idle behaviour on real scene objects. Tests
 * build an inactive aim point, set its fields and switch it on, since enabling is what reads the
 * host and enters the first target. Expected positions are worked out by hand, with the
 * time-dependent sway added from a local copy of its formula.
 */
#include "game/services/fx/WeightedTarget.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/fighters/ActionActor.h"
#include "game/services/fx/RigTesting.h"
#include "platform/engine/SceneManager.h"
#include "platform/testing/TestEngine.h"

using namespace platform;
using platform::testing::TestEngine;
using namespace rig_testing;

namespace {

Vector3 Sway(double time) {
    auto t = static_cast<float>(time);
    return {0.27f * std::sin(0.15f * t), 0.15f * std::cos(0.25f * t), 0.25f * std::sin(0.15f * t)};
}

// An aim point made inactive so that its settings are in place when it is switched on.
WeightedTarget* Aim(SceneObject* parent = nullptr) {
    SceneObject* o = Scenes().CreateObject("Aim", parent);
    o->SetActive(false);
    return o->AddComponent<WeightedTarget>();
}

}  // namespace

// On x, A at 0 with weight 2 and B at 3 with weight 1 give 3 * 1 / 3.0001. Lowering A to 1 must
// change its entry in place and give 3 / 2.0001. No frame passes between the two readings, so one
// sway value serves both.
TEST(WeightedTarget, AimsAtTheWeightedMeanAndAddObjectReplacesAWeight) {
    TestEngine engine;
    SceneObject* a = At("A", {0, 0, 0});
    SceneObject* b = At("B", {3, 0, 0});
    WeightedTarget* aim = Aim();
    aim->Offset = {0, 1, 0};
    aim->InputObject = a->GetHandle();
    aim->InputWeight = 2;
    aim->Object().SetActive(true);  // enters A
    aim->InputObject = b->GetHandle();
    aim->InputWeight = 1;
    aim->AddObject();
    engine->StepFrames(3);

    aim->UpdatePosNow();
    Vector3 sway = Sway(engine->GetTime().GameTime());
    Vector3 p = aim->GetTransform().Position();
    EXPECT_NEAR(p.x, 3 / 3.0001f + sway.x, 1e-5f);
    EXPECT_NEAR(p.y, 1 + sway.y, 1e-5f);

    aim->InputObject = a->GetHandle();
    aim->InputWeight = 1;
    aim->AddObject();
    ASSERT_EQ(aim->WeightedTargetObjects.size(), 2u);
    EXPECT_FLOAT_EQ(aim->WeightedTargetObjects[0].Weight, 1);
    aim->UpdatePosNow();
    EXPECT_NEAR(aim->GetTransform().Position().x, 3 / 2.0001f + sway.x, 1e-5f);
}

TEST(WeightedTarget, GlidesAtASpeedProportionalToTheDistanceUpToTwentyTimesSpeed) {
    for (float distance : {10.0f, 50.0f, 100.0f, 400.0f}) {
        SCOPED_TRACE(distance);
        TestEngine engine;
        SceneObject* goal = At("Goal", {0, 0, 0});
        WeightedTarget* aim = Aim();
        aim->InputObject = goal->GetHandle();
        aim->Object().SetActive(true);
        aim->UpdatePosNow();
        // UpdatePosNow has put the aim on the goal, sway included, so the offset from here is the
        // true distance.
        Vector3 start = aim->GetTransform().Position() + Vector3{distance, 0, 0};
        aim->GetTransform().SetPosition(start);
        engine->Step();
        float moved = (aim->GetTransform().Position() - start).Magnitude();
        float speed = 10 * std::min(20.0f, 0.2f * aim->lastLen);
        EXPECT_NEAR(aim->lastLen, distance, 0.01f);
        EXPECT_NEAR(moved, speed * engine->GetTime().DeltaTime(), 1e-3f);
        // Distances 10 and 50 give 20 and 100 units a second; 100 and 400 both give the cap of
        // 200.
        EXPECT_NEAR(speed, std::min(200.0f, 2 * distance), 0.01f);
    }
}

TEST(WeightedTarget, OnAFighterItDetachesBecomesItsAimPointAimsHalfAtItAndDiesWithIt) {
    TestEngine engine;
    SceneObject* host = At("Fighter", {4, 0, 0});
    // Switched off so that isControllable is set before the fighter is enabled.
    host->SetActive(false);
    auto* fighter = host->AddComponent<ActionActor>();
    fighter->isControllable = false;
    host->SetActive(true);
    SceneObject* enemy = At("Enemy", {10, 0, 0});
    WeightedTarget* aim = Aim(host);
    aim->GetTransform().SetLocalPosition({0, 2, 0});
    aim->HostObject = host->GetHandle();
    aim->InputObject = enemy->GetHandle();
    aim->InputWeight = 3;
    aim->Object().SetActive(true);

    EXPECT_EQ(fighter->WeightedTargetObject.Get(), &aim->Object());
    EXPECT_EQ(aim->GetTransform().Parent(), nullptr);
    // The host stands at y = 0, so the local height of 2 must survive as a world height of 2 once
    // the parent is gone.
    EXPECT_FLOAT_EQ(aim->GetTransform().Position().y, 2);
    EXPECT_TRUE(aim->isDestroyWhenHostNull);
    ASSERT_EQ(aim->WeightedTargetObjects.size(), 2u);
    EXPECT_EQ(aim->WeightedTargetObjects[0].Target.Get(), enemy);
    EXPECT_EQ(aim->WeightedTargetObjects[1].Target.Get(), host);
    EXPECT_FLOAT_EQ(aim->WeightedTargetObjects[1].Weight, 1.5f);
    EXPECT_EQ(aim->Offset, (Vector3{0, 0.5f, 0}));

    Handle<WeightedTarget> handle = aim->HandleOf<WeightedTarget>();
    Scenes().Destroy(host);
    engine->StepFrames(2);
    EXPECT_FALSE(handle);
}

TEST(WeightedTarget, WithoutHostOrEntriesItStaysPutAndLives) {
    TestEngine engine;
    WeightedTarget* aim = Aim();
    // Starts out true to show that enabling without a host clears it; otherwise the first Update
    // would destroy the aim point.
    aim->isDestroyWhenHostNull = true;
    aim->GetTransform().SetPosition({1, 2, 3});
    aim->Object().SetActive(true);
    EXPECT_FALSE(aim->isDestroyWhenHostNull);
    engine->StepFrames(2);
    EXPECT_EQ(aim->GetTransform().Position(), (Vector3{1, 2, 3}));

    // A target destroyed since it was entered no longer pulls.
    SceneObject* gone = At("Gone", {50, 0, 0});
    aim->InputObject = gone->GetHandle();
    aim->AddObject();
    Scenes().Destroy(gone);
    engine->Step();  // still counts in the frame of its destruction
    // Taken after the last frame in which the destroyed target counted; from here there is no goal
    // and no movement, so the positions match exactly.
    Vector3 held = aim->GetTransform().Position();
    engine->StepFrames(2);
    EXPECT_EQ(aim->GetTransform().Position(), held);
}
