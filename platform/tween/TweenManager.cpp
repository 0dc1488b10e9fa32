/*
 * Keeps shared pointers to the tweens in one list and advances them from a frame hook. The factory
 * methods add to the list at once, while stopped and placed tweens leave it only in the sweep that
 * ends Step, so the other methods have to skip such entries themselves. Callbacks can add tweens
 * in the middle of a loop, which is why the loops that run them go by index and hold a copy of the
 * pointer.
 */
#include "platform/tween/TweenManager.h"

namespace platform {

// The hook captures this, so the manager must stay at its address and take the hook back before it
// dies.
TweenManager::TweenManager(Engine& engine) : engine_(engine) {
    hookId_ = engine_.AddFrameHook(FramePhase::Animate, [this] { Step(); });
}

TweenManager::~TweenManager() {
    engine_.RemoveFrameHook(hookId_);
    // The engine is going away: its tweens are dropped without running any callback.
}

TweenManager& TweenManager::Of(Engine& engine) {
    if (TweenManager* existing = engine.Find<TweenManager>()) return *existing;
    return engine.Set(std::make_unique<TweenManager>(engine));
}

TweenManager* TweenManager::Current() {
    Engine* engine = Engine::Current();
    return engine ? &Of(*engine) : nullptr;
}

void TweenManager::Register(std::shared_ptr<Tween> tween) {
    tweens_.push_back(std::move(tween));
}

// Getter and setter capture a handle instead of the reference, so a call after the object is gone
// reads zero and writes nothing. To binds no target by itself; SetTarget is what lets Kill and
// IsTweening find the tween and ends it with the object.
std::shared_ptr<Vector3Tween> TweenManager::LocalMoveTo(SceneObject& object, Vector3 end, float duration) {
    Handle<SceneObject> h = object.GetHandle();
    auto tween = To<Vector3>([h] { return h ? h->GetTransform().LocalPosition() : Vector3{}; },
                             [h](Vector3 v) {
                                 if (h) h->GetTransform().SetLocalPosition(v);
                             },
                             end, duration);
    tween->SetTarget(h);
    return tween;
}

std::shared_ptr<Vector3Tween> TweenManager::LocalScaleTo(SceneObject& object, Vector3 end, float duration) {
    Handle<SceneObject> h = object.GetHandle();
    // Falls back to one, the neutral scale, where the move uses zero.
    auto tween = To<Vector3>([h] { return h ? h->GetTransform().LocalScale() : Vector3::One(); },
                             [h](Vector3 v) {
                                 if (h) h->GetTransform().SetLocalScale(v);
                             },
                             end, duration);
    tween->SetTarget(h);
    return tween;
}

// Already registered while empty. Left unfilled it has length 0 and completes on the next Step,
// after which it refuses parts.
std::shared_ptr<TweenSequence> TweenManager::NewSequence() {
    auto sequence = std::make_shared<TweenSequence>();
    Register(sequence);
    return sequence;
}

std::shared_ptr<TweenSequence> TweenManager::DelayedCall(float seconds, std::function<void()> callback) {
    auto sequence = NewSequence();
    // The interval has to come first: it moves the end to `seconds`, and the callback is placed at
    // that end. A negative time counts as 0.
    sequence->AppendInterval(seconds).AppendCallback(std::move(callback));
    return sequence;
}

void TweenManager::Step() {
    const Time& time = engine_.GetTime();
    double scaled = time.DeltaTime();
    double unscaled = time.UnscaledDeltaTime();
    // Tweens made during the step (by callbacks) wait for the next frame; stopped ones are swept after.
    size_t count = tweens_.size();
    for (size_t i = 0; i < count; ++i) {
        std::shared_ptr<Tween> tween = tweens_[i];  // held: a callback may kill it
        // Tested at each tween's turn, so one that an earlier callback killed or paused in this
        // step is not advanced.
        if (!tween->IsActive() || tween->IsNested() || tween->IsPaused()) continue;
        tween->Advance(tween->UsesUnscaledTime() ? unscaled : scaled);
    }
    // Placed tweens can go too, because their sequence holds its own pointer to them.
    std::erase_if(tweens_, [](const std::shared_ptr<Tween>& t) { return !t->IsActive() || t->IsNested(); });
}

int TweenManager::Kill(const SceneObject& target, bool complete) {
    int killed = 0;
    // The size is read again each round, so a tween that a callback adds for the same object is
    // killed and counted as well.
    for (size_t i = 0; i < tweens_.size(); ++i) {
        std::shared_ptr<Tween> tween = tweens_[i];
        if (!tween->IsActive() || tween->IsNested() || tween->Target() != &target) continue;
        tween->Kill(complete);
        ++killed;
    }
    return killed;
}

void TweenManager::KillAll(bool complete) {
    for (size_t i = 0; i < tweens_.size(); ++i) {
        std::shared_ptr<Tween> tween = tweens_[i];
        // Needs no test for stopped tweens, since Tween::Kill returns at once for them.
        if (!tween->IsNested()) tween->Kill(complete);
    }
}

bool TweenManager::IsTweening(const SceneObject& target) const {
    for (const auto& t : tweens_)
        if (t->IsActive() && !t->IsNested() && t->Target() == &target) return true;
    return false;
}

// Counted rather than taken from the list's size, which includes stopped and placed tweens until
// the next sweep. Paused tweens count.
int TweenManager::ActiveCount() const {
    int n = 0;
    for (const auto& t : tweens_)
        if (t->IsActive() && !t->IsNested()) ++n;
    return n;
}

}  // namespace platform
