/*
 * Tests the float helpers with fixed cases and with long runs of small steps. The runs check
 * properties at every step, such as no overshoot, a speed limit or no jumps, and the fixed cases
 * give results that can be worked out by hand. Exact comparison is kept for results that must not
 * carry rounding.
 */
#include "platform/engine/FloatMath.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;

TEST(FloatMathTest, AngleHelpersTakeTheShorterArc) {
    struct Case {
        // 180 and 181 sit on either side of the switch to the negative arc, and 720 to 30 checks
        // that whole turns drop out: -690 + 2 * 360 = 30.
        float current, target, delta;
    } cases[] = {{10, 350, -20}, {350, 10, 20}, {0, 180, 180}, {0, 181, -179}, {720, 30, 30}, {-90, 90, 180}};
    for (auto& c : cases)
        EXPECT_FLOAT_EQ(FloatMath::DeltaAngle(c.current, c.target), c.delta) << c.current << " " << c.target;
    // 350 + 20 * 0.5, left at 360 instead of being wrapped to 0.
    EXPECT_FLOAT_EQ(FloatMath::LerpAngle(350, 10, 0.5f), 360);
    EXPECT_FLOAT_EQ(FloatMath::MoveTowardsAngle(350, 10, 5), 355);
    EXPECT_FLOAT_EQ(FloatMath::Repeat(-30, 360), 330);
    EXPECT_FLOAT_EQ(FloatMath::PingPong(3, 2), 1);
    EXPECT_FLOAT_EQ(FloatMath::InverseLerp(2, 4, 3), 0.5f);
    EXPECT_EQ(FloatMath::Repeat(5, 0), 0) << "no division by a zero length";
}

TEST(FloatMathTest, SmoothDampApproachesWithoutOvershootAndWithinItsSpeed) {
    const float dt = 1.0f / 60;
    float value = 0, velocity = 0;
    float last = 0;
    // Ten seconds of frames, over thirty smoothing times, so the value has settled by the end.
    // velocity must carry over from one call to the next.
    for (int i = 0; i < 600; ++i) {
        value = FloatMath::SmoothDamp(value, 10, velocity, 0.3f, 15, dt);
        ASSERT_LE(value, 10) << "never past the target";
        // At 15 a second one frame may cover 0.25; the small extra allows for rounding.
        ASSERT_LE(value - last, 15 * dt + 1e-4f) << "never faster than the limit";
        ASSERT_GE(value, last) << "no swinging back";
        last = value;
    }
    EXPECT_NEAR(value, 10, 1e-3);
    EXPECT_EQ(FloatMath::SmoothDamp(3, 10, velocity, 0.3f, 15, 0), 3) << "a paused frame moves nothing";

    // From 350 towards 10 the angle grows through 360 instead of turning back through 180.
    float angle = 350, angleVelocity = 0;
    for (int i = 0; i < 120; ++i) {
        float next = FloatMath::SmoothDampAngle(angle, 10, angleVelocity, 0.2f, 720, dt);
        ASSERT_GE(next, angle);
        angle = next;
    }
    // 10 plus one full turn, since the angle is never wrapped back.
    EXPECT_NEAR(angle, 370, 1e-2);

    Vector3 v, vel;
    // Ten steps of 0.1 make one second, so a limit of 6 allows a length of 6 at most on the way to
    // a target 50 away. A limit on each axis alone could exceed that.
    for (int i = 0; i < 10; ++i)
        v = FloatMath::SmoothDamp(v, {30, 40, 0}, vel, 1, 6, 0.1f);
    EXPECT_LE(v.Magnitude(), 6 * 1.0f + 1e-3f) << "the limit holds for the vector's length";
}

TEST(FloatMathTest, PerlinNoiseIsSmoothAndStaysAboutZeroToOne) {
    // Started at the opposite ends, so the first samples replace both.
    float lo = 1, hi = 0;
    float previous = FloatMath::PerlinNoise(0.05f, 7.3f);
    for (int i = 1; i < 20000; ++i) {
        // Each step moves about 0.0107 on a slant, so the walk crosses many cell borders in x and
        // y, where a badly blended cell would show as a jump.
        float x = 0.05f + i * 0.01f, y = 7.3f + i * 0.0037f;
        float n = FloatMath::PerlinNoise(x, y);
        lo = std::min(lo, n);
        hi = std::max(hi, n);
        ASSERT_LT(std::fabs(n - previous), 0.05f) << "no jumps between close points";
        previous = n;
    }
    // Wider than 0..1 because the noise may go slightly beyond it.
    EXPECT_GE(lo, -0.05f);
    EXPECT_LE(hi, 1.05f);
    EXPECT_LT(lo, 0.25f) << "the range is used";
    EXPECT_GT(hi, 0.75f);
    // Both x values are exact as floats and fall on the same place in cell 1, as 257 & 255 is 1,
    // so the results must be identical.
    EXPECT_EQ(FloatMath::PerlinNoise(1.5f, 2.25f), FloatMath::PerlinNoise(1.5f + 256, 2.25f)) << "repeats every 256";
    EXPECT_EQ(FloatMath::PerlinNoise(NAN, 1), 0.5f);
}

TEST(FloatMathTest, VectorStepsStopAtTheTargetAndTurnByAtMostTheirAngle) {
    auto near = [](Vector3 a, Vector3 b) { return Vector3::Distance(a, b) < 1e-4f; };
    // The distance is 5, so a step of 1 covers a fifth of (3, 4, 0).
    EXPECT_TRUE(near(FloatMath::MoveTowards({0, 0, 0}, {3, 4, 0}, 1), {0.6f, 0.8f, 0}));
    EXPECT_EQ(FloatMath::MoveTowards({0, 0, 0}, {3, 4, 0}, 5), Vector3(3, 4, 0)) << "the last step lands exactly";
    // No distance and no step: must return the point without dividing by zero.
    EXPECT_EQ(FloatMath::MoveTowards({1, 1, 1}, {1, 1, 1}, 0), Vector3(1, 1, 1));

    struct Case {
        Vector3 from, to;
        float maxRadians;
        Vector3 expected;
    };
    const float quarter = kPi / 2;
    for (const Case& c : {
             // An eighth of a turn from z towards x leaves equal parts of both, each the root of
             // one half.
             Case{{0, 0, 1}, {1, 0, 0}, quarter / 2, Vector3(std::sqrt(0.5f), 0, std::sqrt(0.5f))},
             Case{{0, 0, 1}, {5, 0, 0}, 4, {1, 0, 0}},      // within reach: the target's direction, own length
             Case{{0, 0, 1}, {0, 0, -1}, quarter, {1, 0, 0}},  // opposite: turns about some axis across
             Case{{0, 0, 1}, {0, 0, 0}, quarter, {0, 0, 1}},  // no direction to turn to
         }) {
        // No length change is allowed, so the result keeps length 1 even where the target is 5
        // long or zero.
        const Vector3 got = FloatMath::RotateTowards(c.from, c.to, c.maxRadians, 0);
        EXPECT_NEAR(got.Magnitude(), 1, 1e-4f);
        // The turning axis is free for opposite directions, so only the right angle to the start
        // is checked and the listed vector is not compared.
        if (c.to == Vector3(0, 0, -1))
            EXPECT_NEAR(Vector3::Dot(got, c.from), 0, 1e-4f) << "a quarter turn away from the start";
        else
            EXPECT_TRUE(near(got, c.expected)) << got.x << " " << got.y << " " << got.z;
    }
    // The directions already agree, so only the length changes, from 2 by 1 of the 3 still to go.
    EXPECT_TRUE(near(FloatMath::RotateTowards({0, 0, 2}, {0, 0, 5}, 1, 1), {0, 0, 3})) << "the length moves too";
}
