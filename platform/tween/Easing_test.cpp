/*
 * Checks the easing curves through EaseFactor, EaseName and ParseEase alone. Fixed values pin
 * single points, and the later tests compare a curve with its relatives, which covers kinds the
 * table of values leaves out. Loops over kEaseCount take in each enumerator, so a newly added
 * curve is tested for its ends and its name without a change here. The tests share no state and
 * may run in any order.
 */
#include "platform/tween/Easing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace platform;

namespace {

const double kPiD = std::acos(-1.0);

// Turns a loop index into a curve. The enumerators count up from 0 without gaps, so 0 to
// kEaseCount - 1 are the valid inputs.
Ease At(int i) {
    return static_cast<Ease>(i);
}

}  // namespace

// The expected values are worked out in double and compared within 1e-6, which leaves room for the
// float result. OutBounce at 0.5 lies on the parabola centred at 1.5 / 2.75, giving about 0.0156 +
// 0.75 = 0.7656, and InBounce is 1 minus that.
TEST(Easing, ValuesMatchTheirClosedForms) {
    struct Case {
        Ease ease;
        float t;
        double expected;
    };
    const double back = 1.70158;
    const Case cases[] = {
        {Ease::Linear, 0.25f, 0.25},
        {Ease::InQuad, 0.5f, 0.25},
        {Ease::OutQuad, 0.5f, 0.75},
        {Ease::OutQuad, 0.25f, 1 - 0.75 * 0.75},
        {Ease::InOutQuad, 0.25f, 2 * 0.25 * 0.25},
        {Ease::InCubic, 0.5f, 0.125},
        {Ease::OutCubic, 0.5f, 0.875},
        {Ease::InOutCubic, 0.25f, 4 * 0.25 * 0.25 * 0.25},
        {Ease::InOutCubic, 0.75f, 1 - std::pow(0.5, 3) / 2},
        {Ease::InQuart, 0.5f, 0.0625},
        {Ease::OutQuint, 0.5f, 1 - std::pow(0.5, 5)},
        {Ease::InSine, 0.5f, 1 - std::cos(kPiD / 4)},
        {Ease::OutSine, 0.5f, std::sin(kPiD / 4)},
        {Ease::InExpo, 0.5f, std::pow(2.0, -5)},
        {Ease::OutExpo, 0.5f, 1 - std::pow(2.0, -5)},
        {Ease::OutExpo, 0.1f, 0.5},
        {Ease::InOutExpo, 0.25f, std::pow(2.0, -5) / 2},
        {Ease::InCirc, 0.5f, 1 - std::sqrt(0.75)},
        {Ease::OutCirc, 0.5f, std::sqrt(0.75)},
        {Ease::InBack, 0.5f, (back + 1) * 0.125 - back * 0.25},
        {Ease::OutElastic, 0.5f, 1 + std::pow(2.0, -5) * 0.5},
        {Ease::OutBounce, 0.5f, 7.5625 * std::pow(0.5 - 1.5 / 2.75, 2) + 0.75},
        {Ease::InBounce, 0.5f, 1 - (7.5625 * std::pow(0.5 - 1.5 / 2.75, 2) + 0.75)},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(EaseFactor(c.ease, c.t), c.expected, 1e-6) << EaseName(c.ease) << " at " << c.t;
}

TEST(Easing, EveryCurveStartsAtZeroEndsAtOneAndInOutCrossesTheMiddle) {
    for (int i = 0; i < kEaseCount; ++i) {
        Ease e = At(i);
        // Exact comparison on purpose: a tween must land on its end value, so a result merely
        // close to 0 or 1 fails.
        EXPECT_EQ(EaseFactor(e, 0), 0.0f) << EaseName(e);
        EXPECT_EQ(EaseFactor(e, 1), 1.0f) << EaseName(e);
        // Outside 0..1 the factor is clamped first.
        EXPECT_EQ(EaseFactor(e, -0.5f), 0.0f) << EaseName(e);
        EXPECT_EQ(EaseFactor(e, 1.5f), 1.0f) << EaseName(e);
        // The family is picked by the spelling EaseName returns, so this check depends on the
        // names keeping their InOut prefix.
        if (std::string(EaseName(e)).starts_with("InOut")) {
            EXPECT_NEAR(EaseFactor(e, 0.5f), 0.5f, 1e-6) << EaseName(e);
        }
    }
}

TEST(Easing, OutIsTheMirrorOfIn) {
    // For every family Out(t) = 1 - In(1 - t): a slip in one of the two forms breaks it.
    const Ease pairs[][2] = {
        {Ease::InQuad, Ease::OutQuad},       {Ease::InCubic, Ease::OutCubic},
        {Ease::InQuart, Ease::OutQuart},     {Ease::InQuint, Ease::OutQuint},
        {Ease::InSine, Ease::OutSine},       {Ease::InExpo, Ease::OutExpo},
        {Ease::InCirc, Ease::OutCirc},       {Ease::InBack, Ease::OutBack},
        {Ease::InElastic, Ease::OutElastic}, {Ease::InBounce, Ease::OutBounce},
    };
    // With t = 0.3, OutQuad gives 1 - 0.7 * 0.7 = 0.51 and InQuad(0.7) is 0.49, so both sides
    // agree.
    for (const auto& p : pairs)
        for (float t : {0.1f, 0.3f, 0.5f, 0.8f})
            EXPECT_NEAR(EaseFactor(p[1], t), 1 - EaseFactor(p[0], 1 - t), 1e-5)
                << EaseName(p[1]) << " at " << t;
}

TEST(Easing, InOutJoinsInAndOutAtHalfSpeed) {
    // Back and Elastic have no row here; the values of their InOut forms are checked just at the
    // ends and the middle, in the test above that loops over all kinds.
    const Ease families[][3] = {
        {Ease::InQuad, Ease::OutQuad, Ease::InOutQuad},
        {Ease::InCubic, Ease::OutCubic, Ease::InOutCubic},
        {Ease::InQuart, Ease::OutQuart, Ease::InOutQuart},
        {Ease::InQuint, Ease::OutQuint, Ease::InOutQuint},
        {Ease::InSine, Ease::OutSine, Ease::InOutSine},
        {Ease::InExpo, Ease::OutExpo, Ease::InOutExpo},
        {Ease::InCirc, Ease::OutCirc, Ease::InOutCirc},
        {Ease::InBounce, Ease::OutBounce, Ease::InOutBounce},
    };
    for (const auto& f : families) {
        // Each t stays below 0.5 so that 2 * t is still inside 0..1. For InOutQuad at t = 0.2 the
        // first half gives InQuad(0.4) / 2 = 0.08, and the mirrored point 0.8 gives 0.5 +
        // OutQuad(0.6) / 2 = 0.92.
        for (float t : {0.1f, 0.2f, 0.4f}) {
            EXPECT_NEAR(EaseFactor(f[2], t), EaseFactor(f[0], 2 * t) / 2, 1e-5)
                << EaseName(f[2]) << " at " << t;
            EXPECT_NEAR(EaseFactor(f[2], 1 - t), 0.5f + EaseFactor(f[1], 1 - 2 * t) / 2, 1e-5)
                << EaseName(f[2]) << " at " << 1 - t;
        }
    }
}

// Guards against clamping the result as well as the input. InBack at 0.2 is 2.70158 * 0.008 -
// 1.70158 * 0.04, about -0.046.
TEST(Easing, BackAndElasticOvershoot) {
    EXPECT_LT(EaseFactor(Ease::InBack, 0.2f), 0.0f);
    EXPECT_GT(EaseFactor(Ease::OutBack, 0.8f), 1.0f);
    EXPECT_GT(EaseFactor(Ease::OutElastic, 0.1f), 1.0f);
}

TEST(Easing, NamesRoundTripAndUnknownNamesAreRefused) {
    for (int i = 0; i < kEaseCount; ++i) {
        Ease parsed = Ease::Linear;
        // Asserted rather than expected, since parsed keeps its initial Linear after a failed
        // parse and the comparison below would say nothing.
        ASSERT_TRUE(ParseEase(EaseName(At(i)), parsed)) << i;
        EXPECT_EQ(parsed, At(i));
    }
    // Starts from a kind other than the first enumerator, so that a refused parse which still
    // wrote a zero value would show. The lower-case spelling must fail because names match by
    // exact case.
    Ease kept = Ease::OutExpo;
    EXPECT_FALSE(ParseEase("outexpo", kept));
    EXPECT_FALSE(ParseEase("", kept));
    EXPECT_EQ(kept, Ease::OutExpo);
}
