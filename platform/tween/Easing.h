#pragma once
// Easing curves: a factor in 0..1 shaped into the eased factor. Every curve gives exactly 0 at 0 and
// exactly 1 at 1, so a tween's last frame lands on its end value; back and elastic overshoot between.
#include <string_view>

namespace platform {

// clang-format off
enum class Ease {
    Linear,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InSine, OutSine, InOutSine,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};
// clang-format on

// The one default easing of the tweening library: every tween made without SetEase uses it, and any
// caller that asks for "the default easing" means this one.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;

// The eased factor of t; t is clamped to 0..1 first.
float EaseFactor(Ease ease, float t);

// "Linear", "InQuad", "OutExpo", ... as the enumerators are spelled.
std::string_view EaseName(Ease ease);
// The kind of a name written as EaseName spells it; false (out unchanged) for an unknown name.
bool ParseEase(std::string_view name, Ease& out);

}  // namespace platform
