/*
 * Tests curve evaluation inside, at and outside the keys, the wrap modes, and key order under
 * adding and removing. Expected values are worked out by hand and mostly compared within a small
 * tolerance.
 */
#include "platform/engine/AnimationCurve.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace platform;

TEST(AnimationCurve, EvaluatesBetweenKeysAndHitsTheKeysExactly) {
    struct Case {
        const char* name;
        AnimationCurve curve;
        float time;
        float expected;
    };
    const Case cases[] = {
        {"linear midpoint", AnimationCurve::Linear(0, 0, 1, 10), 0.25f, 2.5f},
        {"ease in-out is slow at the start", AnimationCurve::EaseInOut(0, 0, 1, 1), 0.1f, 0.028f},
        {"ease in-out midpoint", AnimationCurve::EaseInOut(0, 0, 1, 1), 0.5f, 0.5f},
        {"ease in-out end is exact", AnimationCurve::EaseInOut(0, 0, 1, 1), 1.0f, 1.0f},
        {"before the first key clamps", AnimationCurve::Linear(1, 5, 2, 6), 0.0f, 5.0f},
        {"after the last key clamps", AnimationCurve::Linear(1, 5, 2, 6), 9.0f, 6.0f},
        {"constant", AnimationCurve::Constant(0, 1, 3), 0.7f, 3.0f},
        {"empty curve", AnimationCurve(), 0.5f, 0.0f},
        {"single key", AnimationCurve({{0.5f, 4, 0, 0}}), 2.0f, 4.0f},
        {"stepped key holds its value", AnimationCurve({{0, 1, 0, INFINITY}, {1, 2, 0, 0}}), 0.9f, 1.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.curve.Evaluate(c.time), c.expected, 1e-5f) << c.name;
    // Stricter than the table's tolerance: the last key's value has to come back exactly, not as a
    // rounded result of the cubic form.
    EXPECT_EQ(AnimationCurve::EaseInOut(0, 0, 1, 1).Evaluate(1.0f), 1.0f);
}

TEST(AnimationCurve, WrapModesRepeatOrMirrorOutsideTheKeys) {
    AnimationCurve c = AnimationCurve::Linear(0, 0, 1, 1);
    c.postWrapMode = CurveWrapMode::Loop;
    EXPECT_NEAR(c.Evaluate(1.25f), 0.25f, 1e-5f);
    c.postWrapMode = CurveWrapMode::PingPong;
    EXPECT_NEAR(c.Evaluate(1.25f), 0.75f, 1e-5f);
    // The post mode is still PingPong here, but a time before the first key is wrapped by the pre
    // mode alone.
    c.preWrapMode = CurveWrapMode::PingPong;
    EXPECT_NEAR(c.Evaluate(-0.25f), 0.25f, 1e-5f);
}

// Keys are added out of order, so the returned index shows where each landed: 0 goes before 1,
// then 0.5 between them.
TEST(AnimationCurve, AddedKeysStayInTimeOrder) {
    AnimationCurve c;
    c.AddKey(1, 10);
    EXPECT_EQ(c.AddKey(0, 0), 0);
    EXPECT_EQ(c.AddKey(0.5f, 20), 1);
    EXPECT_NEAR(c.Evaluate(0.5f), 20, 1e-5f);
    c.RemoveKey(1);
    // An index out of range is ignored, so three added keys less one removed leave two.
    c.RemoveKey(7);
    EXPECT_EQ(c.Length(), 2);
}
