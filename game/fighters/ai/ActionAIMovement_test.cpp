#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/fighters/ActionActor.h"
#include "game/fighters/ai/ActionAI.h"
#include "platform/engine/CharacterMover.h"
#include "platform/engine/SceneManager.h"
#include "platform/testing/TestEngine.h"

using platform::Quaternion;
using platform::Task;
using platform::Vector3;
using platform::testing::TestEngine;

namespace {

// A computer-controlled fighter at the origin facing +z, outside any match (so its own cycle stays put)
// and stepped by hand here, one task step after each frame.
class Movement : public ::testing::Test {
protected:
    Movement() {
        ai = Fighter("NPC1", 1, {0, 0, 0});
        ai->aiCondition.apmMin = 10;  // the walk's wait: 1.2 to 6 s
        ai->aiCondition.apmMax = 50;
        engine->Step();
    }

    ActionAI* Fighter(const std::string& name, int team, Vector3 at) {
        platform::SceneObject* o = platform::CreateObject(name);
        o->GetTransform().SetPosition(at);
        o->AddComponent<platform::CharacterMover>();
        auto* fighter = o->AddComponent<ActionActor>();
        fighter->isControllable = false;
        fighter->isNPC = true;
        fighter->myTeam = team;
        return o->AddComponent<ActionAI>();
    }
    ActionActor& Self() { return *ai->actionActor; }
    Vector3 At() { return ai->GetTransform().Position(); }
    void Reset(Vector3 at = {}) {
        ai->GetTransform().SetPosition(at);
        ai->GetTransform().SetRotation(Quaternion::Identity());
        Self().CurrentActionState(ActionActor::Idle);
    }
    // Steps until the task ends (or `limit` steps); the number of steps it took, its last included.
    int Run(Task task, int limit = 2000) {
        for (int steps = 1; steps <= limit; ++steps) {
            if (!task.Step()) return steps;
            engine->Step();
        }
        return -1;
    }
    void Band(float low, float high, Vector3 target) {
        ai->aiStrategy.castRangeMin = low;
        ai->aiStrategy.castRangeMax = high;
        ai->aiStrategy.targetPosition = target;
    }

    TestEngine engine;
    ActionAI* ai = nullptr;
};

TEST_F(Movement, WaitsCountSteppedFrameTimeAndAZeroWaitEndsOnItsFirstStep) {
    EXPECT_EQ(Run(ai->WaitSeconds(0)), 1);
    EXPECT_EQ(Run(ai->WaitSeconds(-1)), 1);
    // 1/60 s a frame: 0.04 s is reached at the third added frame, in the fourth step.
    EXPECT_EQ(Run(ai->WaitSeconds(0.04f)), 4);
    // The routine's first step comes in the step in which the wait ends.
    EXPECT_EQ(Run(ai->WaitRoutine(ai->WaitSeconds(0.04f), 0)), 4);
    EXPECT_EQ(Run(ai->WaitRoutine(ai->WaitSeconds(0), 0.04f)), 4);
    Task standby = ai->MoveStrategyStandby();
    EXPECT_EQ(Run(std::move(standby), 300), -1);
}

TEST_F(Movement, TurnsEndWithinFiveDegreesAndNeverMoveTheFighter) {
    // 4 degrees off: no turn at all.
    Vector3 nearly{std::sin(4 * platform::kDeg2Rad), 0, std::cos(4 * platform::kDeg2Rad)};
    EXPECT_EQ(Run(ai->TowardToDir(nearly)), 1);
    EXPECT_EQ(ai->GetTransform().Rotation(), Quaternion::Identity());
    // No direction at all: ends at once.
    EXPECT_EQ(Run(ai->TowardTo(At())), 1);
    EXPECT_EQ(ai->GetTransform().Rotation(), Quaternion::Identity());

    Task turn = ai->TowardTo({-3, 0, 0});
    EXPECT_TRUE(turn.Step());
    engine->Step();
    EXPECT_TRUE(turn.Step());
    Vector3 f = ai->GetTransform().Forward();
    EXPECT_LT(f.x, 0);  // a part of the way, with weight 10 x frame time
    EXPECT_GT(f.z, 0.5f);
    EXPECT_GT(Run(std::move(turn)), 5);
    f = ai->GetTransform().Forward();
    EXPECT_GT(-f.x, std::cos(5 * platform::kDeg2Rad) - 1e-4f);
    EXPECT_EQ(At(), Vector3{});
    EXPECT_EQ(Self().CurrentActionState(), ActionActor::Idle);
}

TEST_F(Movement, WalksEndOnArrivalOrWhenTheFighterDoesNotMove) {
    // To its own spot: one step that sets Moving and ends.
    EXPECT_EQ(Run(ai->MoveTo(At())), 1);
    EXPECT_EQ(Self().CurrentActionState(), ActionActor::Moving);

    Reset();
    EXPECT_GT(Run(ai->MoveTo({2, 0, 0})), 10);
    EXPECT_LT(Vector3::Distance(At(), {2, 0, 0}), 0.12f);
    EXPECT_EQ(ai->GetTransform().Rotation(), Quaternion::Identity());  // walks never turn

    Reset();
    Self().CurrentActionState(ActionActor::PostAttack);
    EXPECT_EQ(Run(ai->MoveTo({2, 0, 0})), 1);
    EXPECT_EQ(Run(ai->MoveToward({1, 0, 0}, 5)), 1);
    EXPECT_EQ(At(), Vector3{});

    // 0.5 s at 1/60 s a frame: thirty walking steps, then the step that ends it.
    Reset();
    EXPECT_EQ(Run(ai->MoveToward({0, 0, 1}, 0.5f)), 31);
    EXPECT_NEAR(At().z, 30 * 7 / 60.0f, 0.01f);
}

TEST_F(Movement, WalksSteerAroundTeamMatesButNotFoes) {
    ActionAI* foe = Fighter("NPC2", 2, {1.2f, 0, 1.5f});
    engine->Step();
    Reset();
    Run(ai->MoveToward({0, 0, 1}, 0.5f));
    EXPECT_NEAR(At().x, 0, 1e-3f);
    platform::Scenes().Destroy(&foe->Object());
    Fighter("NPC3", 1, {1.2f, 0, 1.5f});
    engine->Step();
    Reset();
    Run(ai->MoveToward({0, 0, 1}, 0.5f));
    EXPECT_LT(At().x, -0.05f);  // pushed away from the team-mate on its right
}

TEST_F(Movement, TheAIJoinsTheFlockingListWhileEnabled) {
    auto& objects = ActionAI::Flocking::instance().objects;
    EXPECT_EQ(std::count(objects.begin(), objects.end(), &ai->Object()), 1);
    ai->SetEnabled(false);
    EXPECT_EQ(std::count(objects.begin(), objects.end(), &ai->Object()), 0);
    ai->SetEnabled(true);
    ai->Object().SetActive(false);
    EXPECT_EQ(std::count(objects.begin(), objects.end(), &ai->Object()), 0);
    ai->Object().SetActive(true);
    EXPECT_EQ(std::count(objects.begin(), objects.end(), &ai->Object()), 1);
}

TEST_F(Movement, CloseOutsideTheBandApproachesOrBacksOff) {
    // Too far: turns to the target and stops r (2 to 3) from it.
    Band(2, 3, {6, 0, 0});
    Run(ai->MoveStrategyClose());
    float left = Vector3::Distance(At(), {6, 0, 0});
    EXPECT_GE(left, 1.9f);
    EXPECT_LE(left, 3.1f);
    EXPECT_GT(ai->GetTransform().Forward().x, 0.99f);

    // Too near: turns its back to the target and walks away to r from it.
    Reset();
    Band(3, 4, {0, 0, 1});
    Run(ai->MoveStrategyClose());
    left = Vector3::Distance(At(), {0, 0, 1});
    EXPECT_GE(left, 2.9f);
    EXPECT_LE(left, 4.1f);
    EXPECT_LT(ai->GetTransform().Forward().z, -0.99f);
}

TEST_F(Movement, KeepAtkDistanceHoldsHalfAUnitInsideTheFarthestRange) {
    Band(0, 3, {0, 0, 8});
    Run(ai->MoveStrategyKeepAtkDistance());
    EXPECT_NEAR(Vector3::Distance(At(), {0, 0, 8}), 2.5f, 0.12f);
}

TEST_F(Movement, OnceTheWalksWaitIsOverTheApproachStopsInsideTheBandOfTheDestination) {
    struct Case {
        int apm;
        float lowest, highest;  // of the distance left to the target
    };
    const Case cases[] = {
        {10, 0.9f, 2.1f},     // the wait outlasts the walk: it walks all the way, r = 1 to 2 from the target
        {6000, 2.85f, 4.0f},  // over at once: stops 1 to 2 short of the destination
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.apm);
        Reset();
        ai->aiCondition.apmMin = ai->aiCondition.apmMax = c.apm;
        Band(1, 2, {0, 0, 10});
        Run(ai->MoveStrategyClose());
        float left = Vector3::Distance(At(), {0, 0, 10});
        EXPECT_GE(left, c.lowest);
        EXPECT_LE(left, c.highest);
    }
}

TEST_F(Movement, InsideTheBandHalfTheRunsStayAndTheRestSideStepMostlyLeft) {
    int stayed = 0, right = 0, left = 0;
    const int kRuns = 600;
    for (int i = 0; i < kRuns; ++i) {
        Reset();
        Band(3, 5, {0, 0, 3});  // exactly castRangeMin: inside
        int steps = Run(ai->MoveStrategyClose());
        Vector3 moved = At();
        ASSERT_NEAR(moved.z, 0, 0.05f);
        if (steps == 1 && moved == Vector3{}) {
            ++stayed;
        } else {
            ASSERT_NEAR(std::fabs(moved.x), 1.5f, 0.12f);
            ++(moved.x > 0 ? right : left);
        }
    }
    EXPECT_NEAR(stayed, kRuns / 2, kRuns / 10);
    EXPECT_NEAR(left, 2 * right, kRuns / 10);
}

TEST_F(Movement, FleeAtThreeOrMoreGoesSidewaysOrStraightAwayNearerItVeers) {
    for (float distance : {3.0f, 2.0f}) {
        SCOPED_TRACE(distance);
        // Away from the target at +z, plus or minus the right axis when nearer than 3; else the right
        // axis, the left axis, or straight away.
        const bool near = distance < 3;
        const Vector3 ways[3] = {near ? Vector3{1, 0, -distance}.Normalized() : Vector3{1, 0, 0},
                                 near ? Vector3{-1, 0, -distance}.Normalized() : Vector3{-1, 0, 0},
                                 Vector3{0, 0, -1}};
        int seen[3] = {};
        for (int i = 0; i < 30; ++i) {
            Reset();
            Band(0, 6, {0, 0, distance});
            Task flee = ai->MoveStrategyFlee();
            for (int f = 0; f < 60 && flee.Step(); ++f)
                engine->Step();
            Vector3 start = At();
            for (int f = 0; f < 10 && flee.Step(); ++f)
                engine->Step();
            Vector3 d = (At() - start).Normalized();
            int way = 0;
            while (way < 3 && Vector3::Distance(d, ways[way]) > 0.05f)
                ++way;
            ASSERT_LT(way, 3) << d.x << "," << d.z;
            ++seen[way];
        }
        for (int k : seen)
            EXPECT_GT(k, 0);
    }
}

TEST_F(Movement, FollowSomeoneGoesBackToAFarAllyOtherwiseActsLikeClose) {
    // No one to follow: like Close.
    Band(1, 2, {0, 0, 6});
    Run(ai->MoveStrategyFollowSomeone(nullptr));
    EXPECT_LE(Vector3::Distance(At(), {0, 0, 6}), 2.1f);

    // The ally is 8 from the fighter and 10 from the target: back towards the ally, by the way to the
    // target (4) less r.
    ActionAI* ally = Fighter("NPC2", 1, {-8, 0, 0});
    engine->Step();
    Reset();
    Band(1, 2, {0, 0, 4});
    ai->aiStrategy.targetPosition = {6, 0, 0};  // 10 from the ally
    ai->aiStrategy.castRangeMax = 2;
    Run(ai->MoveStrategyFollowSomeone(ally->actionActor));
    EXPECT_LT(At().x, -1.5f);
    EXPECT_GT(At().x, -5.2f);
    EXPECT_LT(ai->GetTransform().Forward().x, -0.99f);
}

}  // namespace
