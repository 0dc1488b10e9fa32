#pragma once
// The engine's tweens: makes them, and advances every running one once a frame in the animation phase,
// by the frame's game (scaled) time or, for tweens that ask, its real time. One lives in each engine as
// a single instance (TweenManager::Of); nothing is kept outside it.
//
//   auto& tweens = TweenManager::Of(engine);
//   tweens.To([p] { return p->Alpha(); }, [p](float a) { p->SetAlpha(a); }, 1.0f, 0.25f)
//       ->SetTarget(*panelObject)
//       .OnComplete([] { ... });
//   sequence->Append(tweens.LocalScaleTo(*dot, big, 0.125f)->SetEase(Ease::OutExpo)).AppendInterval(0.125f);
//
// A new tween starts on the next animation phase of the engine (the same frame when made before it),
// and runs for the frame time that passes from then on.
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/core/Math.h"
#include "platform/engine/Engine.h"
#include "platform/tween/TweenSequence.h"
#include "platform/tween/ValueTween.h"

namespace platform {

class TweenManager {
public:
    explicit TweenManager(Engine& engine);
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // The engine's manager, made on first use.
    static TweenManager& Of(Engine& engine);
    // The manager of the current engine; null when no engine runs.
    static TweenManager* Current();

    // A tween of the value behind getter and setter towards `end` over `duration` seconds with the
    // default easing. T is float, Vector2, Vector3 or Color. The tween is owned by the manager while it
    // runs; the pointer is for settings and queries and may be dropped.
    template <typename T>
    std::shared_ptr<ValueTween<T>> To(std::type_identity_t<TweenGetter<T>> getter,
                                      std::type_identity_t<TweenSetter<T>> setter, T end, float duration) {
        static_assert(std::is_same_v<T, float> || std::is_same_v<T, Vector2> || std::is_same_v<T, Vector3> ||
                          std::is_same_v<T, Color>,
                      "tweens drive float, Vector2, Vector3 or Color values");
        auto tween = std::make_shared<ValueTween<T>>(std::move(getter), std::move(setter), end, duration);
        Register(tween);
        return tween;
    }

    // Tweens of an object's local position and local scale, bound to the object.
    std::shared_ptr<Vector3Tween> LocalMoveTo(SceneObject& object, Vector3 end, float duration);
    std::shared_ptr<Vector3Tween> LocalScaleTo(SceneObject& object, Vector3 end, float duration);

    // An empty sequence, to be filled before it starts.
    std::shared_ptr<TweenSequence> NewSequence();
    // A call after `seconds` (of game time unless the sequence is set to unscaled time).
    std::shared_ptr<TweenSequence> DelayedCall(float seconds, std::function<void()> callback);

    // Kills the running tweens bound to the object; answers how many.
    int Kill(const SceneObject& target, bool complete = false);
    void KillAll(bool complete = false);
    bool IsTweening(const SceneObject& target) const;
    // Running tweens that the manager advances (not those placed in sequences).
    int ActiveCount() const;

private:
    void Register(std::shared_ptr<Tween> tween);
    void Step();

    Engine& engine_;
    int hookId_ = 0;
    std::vector<std::shared_ptr<Tween>> tweens_;
};

}  // namespace platform
