#pragma once
// A tween of one value (float, Vector2, Vector3 or Color) read through a getter and written through a
// setter, so that it can drive anything: a position, an alpha, a clip offset. When its delay is over it
// reads the getter once and from then on writes the eased value between that start and its end.
#include <functional>
#include <optional>

#include "platform/core/Math.h"
#include "platform/tween/Easing.h"
#include "platform/tween/Tween.h"

namespace platform {

enum class LoopType {
    Restart,  // every loop runs from the start value to the end value
    Yoyo,     // every other loop runs back from the end to the start
};

template <typename T>
using TweenGetter = std::function<T()>;
template <typename T>
using TweenSetter = std::function<void(T)>;

template <typename T>
class ValueTween : public TweenChain<ValueTween<T>> {
public:
    // Negative durations count as 0: such a tween jumps to its end on its first step.
    ValueTween(TweenGetter<T> getter, TweenSetter<T> setter, T end, float duration);

    ValueTween& SetEase(Ease ease) {
        ease_ = ease;
        return *this;
    }
    // Runs `loops` times; -1 loops forever. The start value is read once, before the first loop.
    ValueTween& SetLoops(int loops, LoopType type = LoopType::Restart) {
        loops_ = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
        loopType_ = type;
        return *this;
    }
    // Starts from this value instead of the getter's.
    ValueTween& From(T start) {
        from_ = start;
        return *this;
    }
    // The end is an offset from the start value.
    ValueTween& SetRelative(bool relative = true) {
        relative_ = relative;
        return *this;
    }

    Ease GetEase() const { return ease_; }
    int Loops() const { return loops_; }
    // The start value read when the tween started; meaningful once IsStarted().
    T StartValue() const { return start_; }
    // The absolute end value (after a relative end was added to the start, once started).
    T EndValue() const { return relative_ && this->IsStarted() ? endAbsolute_ : end_; }

protected:
    double Length() const override;
    void Begin() override;
    void Render(double local, bool atEnd) override;
    void Release() override;

private:
    TweenGetter<T> getter_;
    TweenSetter<T> setter_;
    T start_{};
    T end_;
    T endAbsolute_{};
    double duration_;
    Ease ease_ = kDefaultEase;
    int loops_ = 1;
    LoopType loopType_ = LoopType::Restart;
    std::optional<T> from_;
    bool relative_ = false;
    // The getter or setter is running; a release asked meanwhile waits for it to return.
    bool calling_ = false;
    bool releasePending_ = false;
};

extern template class ValueTween<float>;
extern template class ValueTween<Vector2>;
extern template class ValueTween<Vector3>;
extern template class ValueTween<Color>;

using FloatTween = ValueTween<float>;
using Vector2Tween = ValueTween<Vector2>;
using Vector3Tween = ValueTween<Vector3>;
using ColorTween = ValueTween<Color>;

}  // namespace platform
