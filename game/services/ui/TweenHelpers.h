#pragma once
// Two habits of the game's tweeners: the widget or camera they animate is looked up on their own object
// and kept, and Begin ends by finishing a run of no length at once.
//
//   auto* t = platform::PropertyTween::Begin<TweenX>(object, duration);
//   t->to = x;
//   return FinishIfInstant(t, duration);
#include "platform/ui/PropertyTween.h"

// The component cache of the game's tweeners: the component of that kind on the tweener's own object,
// looked up again when the kept one is gone or belongs to another object (a template copy).
template <typename T>
T* OwnComponent(platform::Handle<T>& cache, const platform::Component& self) {
    T* kept = cache.Get();
    if (kept && &kept->Object() == &self.Object()) return kept;
    T* found = self.GetComponent<T>();
    cache = found ? found->template HandleOf<T>() : platform::Handle<T>();
    return found;
}

// A run of no length shows its final value at once and leaves the tweener disabled.
template <typename T>
T* FinishIfInstant(T* tweener, float duration) {
    if (duration <= 0) {
        tweener->Sample(1, true);
        tweener->SetEnabled(false);
    }
    return tweener;
}

// A tweener of one number read from and written to its object (a texture offset, a position axis),
// whose target can be drawn at random: with isRandom, the first update of a run replaces `to` by a
// value between -to and +to, so each run swings within the previous run's draw.
class TweenRandomAxis : public platform::PropertyTween {
public:
    float from = 0;
    float to = 0;
    bool isRandom = false;

protected:
    virtual float ReadValue() = 0;
    virtual void WriteValue(float value) = 0;
    void OnUpdate(float factor, bool isFinished) override;

    // Starts the run from the current value towards `target`.
    template <typename T>
    static T* BeginAxis(platform::SceneObject& object, float duration, float target) {
        T* t = platform::PropertyTween::Begin<T>(object, duration);
        t->from = static_cast<TweenRandomAxis*>(t)->ReadValue();
        t->to = target;
        return FinishIfInstant(t, duration);
    }

private:
    bool mHasChanged = false;
};
