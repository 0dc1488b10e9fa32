/*
 * Checks the range of the noise on its own, then the sway built from it. Both tests step the
 * engine many times and test bounds instead of exact positions, so they do not depend on the
 * random seeds.
 */
#include "game/services/fx/CameraShake.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/SceneManager.h"
#include "platform/testing/TestEngine.h"

using namespace platform;
using platform::testing::TestEngine;

TEST(Noise, SamplesStayAboutWithinOneAndStandStillAtSpeedZero) {
    TestEngine engine;
    Noise moving(2), still(0);
    float first = still.Update();
    // Start crossed over, so that samples between -1 and 1 pull both towards the values really
    // seen.
    float lo = 1, hi = -1;
    for (int i = 0; i < 600; ++i) {
        engine->Step();
        float v = moving.Update();
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        EXPECT_FLOAT_EQ(still.Update(), first);
    }
    // The extra 0.1 allows for noise that slightly overshoots 1.
    EXPECT_GE(lo, -1.1f);
    EXPECT_LE(hi, 1.1f);
    EXPECT_LT(lo, hi);  // it does move
    EXPECT_GE(moving.seed.x, 0);
}

TEST(CameraShake, SwaysAroundWhereItStartedWithinTheRadiiInXAndY) {
    TestEngine engine;
    SceneObject* o = Scenes().CreateObject("Camera");
    o->GetTransform().SetPosition({10, 20, 30});
    auto* shake = o->AddComponent<CameraShake>();
    // Runs Start, which records the position set above as the centre.
    engine->Step();
    EXPECT_EQ(shake->initPos, (Vector3{10, 20, 30}));
    EXPECT_FLOAT_EQ(shake->noiseBigX.speed, 0.5f);
    EXPECT_FLOAT_EQ(shake->noiseSmallY.speed, 2);
    bool moved = false;
    for (int i = 0; i < 300; ++i) {
        engine->Step();
        Vector3 d = o->GetTransform().Position() - shake->initPos;
        // The two radii add up to 3 + 0.5 = 3.5, and the same slack for overshoot makes the limit
        // 3.85.
        EXPECT_LE(std::fabs(d.x), 1.1f * 3.5f);
        EXPECT_LE(std::fabs(d.y), 1.1f * 3.5f);
        EXPECT_FLOAT_EQ(d.z, 0);
        moved = moved || d.SqrMagnitude() > 0.01f;
    }
    EXPECT_TRUE(moved);
}
