#pragma once
// The base of every tween: a clock that runs after a delay, in game (scaled) or real time, for a length
// given by the kind of tween, with start, update, completion and kill callbacks that each run at most
// once per event. The tween manager advances top-level tweens once a frame; a sequence drives the tweens
// placed in it by its own clock.
#include <functional>
#include <memory>

#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"

namespace platform {

class TweenManager;
class TweenSequence;

class Tween : public std::enable_shared_from_this<Tween> {
public:
    Tween() = default;
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;
    virtual ~Tween() = default;

    // Stops the tween for good. With `complete` it first jumps to its end state (the end value, every
    // part of a sequence finished) and runs its completion; without, its completion never runs.
    void Kill(bool complete = false);
    // A paused tween's clock stands still; a tween placed in a sequence follows the sequence instead.
    void Pause() { paused_ = true; }
    void Play() { paused_ = false; }

    // Neither completed nor killed.
    bool IsActive() const { return state_ == State::Active; }
    bool IsPlaying() const { return IsActive() && !paused_; }
    bool IsPaused() const { return paused_; }
    bool IsComplete() const { return state_ == State::Completed; }
    bool IsKilled() const { return state_ == State::Killed; }
    // Its delay is over and it has read its start.
    bool IsStarted() const { return started_; }
    // Placed in a sequence.
    bool IsNested() const { return nested_; }

    float Delay() const { return static_cast<float>(delay_); }
    // Seconds of its clock so far, delay included.
    float Elapsed() const { return static_cast<float>(elapsed_); }
    // Seconds from its start to its end, without the delay; infinite for endless loops.
    float Duration() const { return static_cast<float>(Length()); }
    bool UsesUnscaledTime() const { return unscaled_; }
    // The scene object the tween is bound to, or none.
    SceneObject* Target() const { return target_.Get(); }

protected:
    // The seconds after the delay that one whole run lasts (infinite when endless).
    virtual double Length() const = 0;
    // The delay is over: read the start values.
    virtual void Begin() {}
    // Show the state `local` seconds after the start; `atEnd` asks for the final state.
    virtual void Render(double local, bool atEnd) = 0;
    // Stopped, completed or killed: let go of what it holds.
    virtual void Release() {}

    // A bound target that has since been destroyed.
    bool TargetGone() const { return hasTarget_ && !target_; }

    void SetDelayImpl(float seconds) { delay_ = seconds > 0 ? seconds : 0; }
    void SetUnscaledImpl(bool unscaled) { unscaled_ = unscaled; }
    void SetTargetImpl(Handle<SceneObject> target) {
        target_ = std::move(target);
        hasTarget_ = static_cast<bool>(target_);
    }

    std::function<void()> onStart_, onUpdate_, onComplete_, onKill_;

private:
    friend class TweenManager;
    friend class TweenSequence;
    enum class State { Active, Completed, Killed };

    void Advance(double seconds) { GoTo(elapsed_ + seconds); }
    // Moves the clock to `elapsed` seconds after the tween was started or placed, delay included.
    void GoTo(double elapsed);
    // Starts the run when it has not started yet; false when that ended it (a callback killed it).
    bool EnsureBegun();
    void Finish();
    void Stop();
    static void RunOnce(std::function<void()>& callback);

    State state_ = State::Active;
    bool started_ = false;
    bool paused_ = false;
    bool nested_ = false;
    bool unscaled_ = false;
    bool hasTarget_ = false;
    double delay_ = 0;
    double elapsed_ = 0;
    Handle<SceneObject> target_;
};

// The settings every kind of tween shares, returning the kind itself so that calls chain in any order.
template <typename Self>
class TweenChain : public Tween {
public:
    Self& SetDelay(float seconds) {
        SetDelayImpl(seconds);
        return Me();
    }
    // Real time, not slowed or stopped by the time scale.
    Self& SetUnscaledTime(bool unscaled = true) {
        SetUnscaledImpl(unscaled);
        return Me();
    }
    // Bound to a scene object: once the object is destroyed the tween is killed and calls nothing more.
    Self& SetTarget(Handle<SceneObject> target) {
        SetTargetImpl(std::move(target));
        return Me();
    }
    Self& SetTarget(SceneObject& target) { return SetTarget(target.GetHandle()); }
    // When the delay is over, after the start value was read.
    Self& OnStart(std::function<void()> callback) {
        onStart_ = std::move(callback);
        return Me();
    }
    // After every step that changed the tween's state, the last one included.
    Self& OnUpdate(std::function<void()> callback) {
        onUpdate_ = std::move(callback);
        return Me();
    }
    // Once, when the end is reached or Kill(true) is asked.
    Self& OnComplete(std::function<void()> callback) {
        onComplete_ = std::move(callback);
        return Me();
    }
    // Once, when the tween stops for any reason (after the completion, if there is one).
    Self& OnKill(std::function<void()> callback) {
        onKill_ = std::move(callback);
        return Me();
    }

private:
    Self& Me() { return static_cast<Self&>(*this); }
};

}  // namespace platform
