#pragma once
// The tweener base: a factor that runs from 0 to 1 over `duration` seconds after `delay`, in game time
// or (ignoreTimeScale) real time, shaped first by the easing method and then by the animation curve,
// played once, looped or ping-ponged. Every frame (at the animate stage) it calls OnUpdate with the
// shaped value and whether the run just ended. A run that plays once ends exactly when its time is up:
// the last update gets the value for factor 1 (0 when playing in reverse); the tweener then disables
// itself and runs its finish delegates and the event receiver's named operation, with the tweener as
// the argument.
//
// Subclasses override OnUpdate (and, when they have a value to read, SetStartToCurrentValue and
// SetEndToCurrentValue). The time starts at the first frame after Begin or Play.
#include <string>
#include <vector>

#include "platform/engine/AnimationCurve.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/EventAction.h"

namespace platform {

class PropertyTween : public Component {
public:
    enum class Method { Linear, EaseIn, EaseOut, EaseInOut, BounceIn, BounceOut };
    enum class Style { Once, Loop, PingPong };
    enum class Direction { Reverse = -1, Toggle = 0, Forward = 1 };

    Method method = Method::Linear;
    Style style = Style::Once;
    // Applied after the method; the identity line from (0, 0) to (1, 1) by default.
    AnimationCurve animationCurve = AnimationCurve::Linear(0, 0, 1, 1);
    // Real time instead of game time.
    bool ignoreTimeScale = true;
    float delay = 0;
    float duration = 1;
    // Squares the ease-in and ease-out methods.
    bool steeperCurves = false;
    // Tween players play the tweeners of their group.
    int tweenGroup = 0;
    std::vector<EventAction> onFinished;
    // Receives callWhenFinished (with the tweener as the argument) when a run ends.
    Handle<SceneObject> eventReceiver;
    std::string callWhenFinished;
    static constexpr auto CopyMembers() {
        return std::tuple_cat(CopyRemapped(&PropertyTween::onFinished, &PropertyTween::eventReceiver),
                              CopyFresh(&PropertyTween::registered_));
    }

    // The factor before shaping, 0..1.
    float TweenFactor() const { return static_cast<float>(factor_); }
    void SetTweenFactor(float factor);
    Direction PlayDirection() const { return forward_ ? Direction::Forward : Direction::Reverse; }
    // Whether the run has taken its start time (Begin, ReturnToStart and playing a disabled tweener
    // clear it; the next frame starts the delay again).
    bool IsStarted() const { return started_; }

    // Plays from where it is in the direction given, enabling the tweener.
    void Play(bool forward);
    void PlayOnward() { Play(true); }
    void PlayBackward() { Play(false); }
    // Turns the direction around when partly or wholly played; plays forward from the start otherwise.
    void Toggle();
    // Back to the start of the current direction (factor 0 forward, 1 in reverse), shown at once; the
    // next frame starts the delay again.
    void ReturnToStart();
    // Shows the given factor at once (shaped as usual), as the finishing update or not.
    void Sample(float factor, bool isFinished);

    virtual void SetStartToCurrentValue() {}
    virtual void SetEndToCurrentValue() {}

    // Replaces every finish delegate with one; adds one beside the others.
    void SetOnFinished(EventAction d) { EventAction::Set(onFinished, std::move(d)); }
    int AddOnFinished(EventAction d) { return EventAction::Add(onFinished, std::move(d)); }
    void RemoveOnFinished(int id) { EventAction::Remove(onFinished, id); }

    // The object's tweener of the kind (the first in group 0; a new one when it has none), reset to
    // factor 0, forward, with the duration and delay given, and enabled. Style, method, curve and
    // finish delegates are kept.
    template <typename T>
    static T* Begin(SceneObject& object, float duration, float delay = 0);

    // The tweener whose end is being reported, or null.
    static PropertyTween* Current();
    // Advances every enabled tweener of the current engine by one frame; the animate stage runs it.
    static void AdvanceAll();

protected:
    virtual void OnUpdate(float factor, bool isFinished) = 0;

    void WhenEnabled() override;

private:
    void Advance();
    float Shape(float factor) const;
    void Finish();

    double factor_ = 0;
    bool forward_ = true;
    bool started_ = false;
    bool registered_ = false;
    double startTime_ = 0;
    double lastTime_ = 0;
};

template <typename T>
T* PropertyTween::Begin(SceneObject& object, float duration, float delay) {
    static_assert(std::is_base_of_v<PropertyTween, T>, "Begin makes tweeners");
    T* tweener = nullptr;
    for (T* t : object.GetComponents<T>())
        if (t->tweenGroup == 0) {
            tweener = t;
            break;
        }
    if (!tweener) tweener = object.AddComponent<T>();
    tweener->started_ = false;
    tweener->factor_ = 0;
    tweener->forward_ = true;
    tweener->duration = duration;
    tweener->delay = delay;
    tweener->SetEnabled(true);
    return tweener;
}

}  // namespace platform
