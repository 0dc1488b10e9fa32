/*
 * Turns animation progress into an eased factor, one closed formula per curve, and converts curves
 * to and from names. EaseFactor pins the ends and passes the rest to Evaluate, whose formulas
 * therefore only see t strictly between 0 and 1. The arithmetic is in double and narrowed to float
 * at the end. Enum values index kNames, so the table must keep the enum's order.
 */
#include "platform/tween/Easing.h"

#include <array>
#include <cmath>

namespace platform {

namespace {

constexpr double kPiD = 3.14159265358979323846;

double Pow(double x, int n) {
    double r = 1;
    for (int i = 0; i < n; ++i)
        r *= x;
    return r;
}

// In, out and in-out of a power curve t^n.
double PowerIn(double t, int n) {
    return Pow(t, n);
}
double PowerOut(double t, int n) {
    // The in curve turned half a turn: for n = 2, t = 0.25 gives 1 - 0.75 * 0.75 = 0.4375.
    return 1 - Pow(1 - t, n);
}
double PowerInOut(double t, int n) {
    // The factor 2^(n-1) makes the halves meet at 0.5: for n = 3, 4 * 0.125 on the left and 1 -
    // 1/2 on the right.
    return t < 0.5 ? Pow(2, n - 1) * Pow(t, n) : 1 - Pow(-2 * t + 2, n) / 2;
}

// Four parabolas of equal steepness, each shifted to its own centre. As 7.5625 is 2.75 squared,
// the first reaches 1 at t = 1/2.75. The second bottoms out at 0.75 and, 0.5/2.75 either side of
// its centre, is back at 0.25 + 0.75 = 1, so the arcs join without a jump.
double BounceOut(double t) {
    constexpr double n1 = 7.5625, d1 = 2.75;
    if (t < 1 / d1) return n1 * t * t;
    if (t < 2 / d1) {
        t -= 1.5 / d1;
        return n1 * t * t + 0.75;
    }
    if (t < 2.5 / d1) {
        t -= 2.25 / d1;
        return n1 * t * t + 0.9375;
    }
    t -= 2.625 / d1;
    return n1 * t * t + 0.984375;
}

double Evaluate(Ease ease, double t) {
    constexpr double backC1 = 1.70158, backC2 = backC1 * 1.525, backC3 = backC1 + 1;
    constexpr double elasticC4 = 2 * kPiD / 3, elasticC5 = 2 * kPiD / 4.5;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return PowerIn(t, 2);
        case Ease::OutQuad:
            return PowerOut(t, 2);
        case Ease::InOutQuad:
            return PowerInOut(t, 2);
        case Ease::InCubic:
            return PowerIn(t, 3);
        case Ease::OutCubic:
            return PowerOut(t, 3);
        case Ease::InOutCubic:
            return PowerInOut(t, 3);
        case Ease::InQuart:
            return PowerIn(t, 4);
        case Ease::OutQuart:
            return PowerOut(t, 4);
        case Ease::InOutQuart:
            return PowerInOut(t, 4);
        case Ease::InQuint:
            return PowerIn(t, 5);
        case Ease::OutQuint:
            return PowerOut(t, 5);
        case Ease::InOutQuint:
            return PowerInOut(t, 5);
        case Ease::InSine:
            return 1 - std::cos(t * kPiD / 2);
        case Ease::OutSine:
            return std::sin(t * kPiD / 2);
        case Ease::InOutSine:
            return -(std::cos(kPiD * t) - 1) / 2;
        case Ease::InExpo:
            return std::pow(2.0, 10 * t - 10);
        case Ease::OutExpo:
            return 1 - std::pow(2.0, -10 * t);
        case Ease::InOutExpo:
            return t < 0.5 ? std::pow(2.0, 20 * t - 10) / 2 : (2 - std::pow(2.0, -20 * t + 10)) / 2;
        case Ease::InCirc:
            // The root needs t no greater than 1, which EaseFactor ensures.
            return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc:
            return std::sqrt(1 - (t - 1) * (t - 1));
        case Ease::InOutCirc:
            return t < 0.5 ? (1 - std::sqrt(1 - 4 * t * t)) / 2
                           : (std::sqrt(1 - (-2 * t + 2) * (-2 * t + 2)) + 1) / 2;
        case Ease::InBack:
            // Dips to about -0.1 near t = 0.42 before rising, so users of the factor must accept
            // values outside 0 to 1. backC3 is backC1 + 1, which makes the curve end at 1.
            return backC3 * t * t * t - backC1 * t * t;
        case Ease::OutBack:
            return 1 + backC3 * Pow(t - 1, 3) + backC1 * Pow(t - 1, 2);
        case Ease::InOutBack:
            return t < 0.5 ? (Pow(2 * t, 2) * ((backC2 + 1) * 2 * t - backC2)) / 2
                           : (Pow(2 * t - 2, 2) * ((backC2 + 1) * (2 * t - 2) + backC2) + 2) / 2;
        case Ease::InElastic:
            // A sine of period 0.3 in t under a growing exponential. At t = 1 the angle is -0.75 *
            // 2 * pi / 3, or -pi/2, so the result is 1.
            return -std::pow(2.0, 10 * t - 10) * std::sin((t * 10 - 10.75) * elasticC4);
        case Ease::OutElastic:
            return std::pow(2.0, -10 * t) * std::sin((t * 10 - 0.75) * elasticC4) + 1;
        case Ease::InOutElastic:
            // At t = 0.5 the angle is -1.125 * 2 * pi / 4.5, again -pi/2, so both halves give 0.5
            // there.
            return t < 0.5 ? -(std::pow(2.0, 20 * t - 10) * std::sin((20 * t - 11.125) * elasticC5)) / 2
                           : (std::pow(2.0, -20 * t + 10) * std::sin((20 * t - 11.125) * elasticC5)) / 2 + 1;
        case Ease::InBounce:
            return 1 - BounceOut(1 - t);
        case Ease::OutBounce:
            return BounceOut(t);
        case Ease::InOutBounce:
            // Each half runs a full bounce at double speed; at t = 0.5 BounceOut(0) is 0 and both
            // sides give 0.5.
            return t < 0.5 ? (1 - BounceOut(1 - 2 * t)) / 2 : (1 + BounceOut(2 * t - 1)) / 2;
    }
    // Reached only by a value matching no case, which then eases linearly.
    return t;
}

// clang-format off
constexpr std::array<std::string_view, kEaseCount> kNames = {
    "Linear",
    "InQuad", "OutQuad", "InOutQuad",
    "InCubic", "OutCubic", "InOutCubic",
    "InQuart", "OutQuart", "InOutQuart",
    "InQuint", "OutQuint", "InOutQuint",
    "InSine", "OutSine", "InOutSine",
    "InExpo", "OutExpo", "InOutExpo",
    "InCirc", "OutCirc", "InOutCirc",
    "InBack", "OutBack", "InOutBack",
    "InElastic", "OutElastic", "InOutElastic",
    "InBounce", "OutBounce", "InOutBounce",
};
// clang-format on

}  // namespace

// A NaN t fails the first comparison and so gives 0.
float EaseFactor(Ease ease, float t) {
    // The ends are pinned: several closed forms miss 0 or 1 by a rounding step (or, for the
    // exponential ones, by 2^-10) and the last frame must land on the end value.
    if (!(t > 0)) return 0;
    if (t >= 1) return 1;
    return static_cast<float>(Evaluate(ease, t));
}

std::string_view EaseName(Ease ease) {
    int i = static_cast<int>(ease);
    return i >= 0 && i < kEaseCount ? kNames[i] : std::string_view("Linear");
}

// Names must match exactly, including case. For an unknown name out keeps its old value.
bool ParseEase(std::string_view name, Ease& out) {
    for (int i = 0; i < kEaseCount; ++i) {
        if (kNames[i] == name) {
            out = static_cast<Ease>(i);
            return true;
        }
    }
    return false;
}

}  // namespace platform
