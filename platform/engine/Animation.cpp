/*
 * Plays named animation clips on a scene object by moving clip time, firing clip events and fading
 * weights in fixed steps. The system collects frame time and calls Advance on each active
 * component it tracks; Advance moves the enabled states and then starts queued requests. Event
 * handlers run in the middle of a step and may stop, restart or remove states or destroy the
 * component, so run counters, the advancing flag and the list of removed states let the loops
 * notice that and keep their pointers valid. Sample records the enabled states without moving
 * them.
 */
#include "platform/engine/Animation.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"

namespace platform {

namespace {
// A frame longer than this many steps drops the rest, so a stalled executable does not spiral.
constexpr int kMaxStepsPerFrame = 10;
// Bounds the events one step fires when a very short looping clip is stepped by a long time.
constexpr long kMaxCyclesPerStep = 64;
}  // namespace

// ---- AnimationState ----

AnimationState::AnimationState(std::string name, AnimationClipDataPtr clip, WrapMode wrap)
    : wrapMode(wrap), name_(std::move(name)), clip_(std::move(clip)) {
    if (clip_) {
        // One argument per clip event, in the same order, because FireEvent uses one index for
        // both lists.
        arguments_.reserve(clip_->events.size());
        for (auto& e : clip_->events)
            arguments_.push_back(e.Argument());
    }
}

// A time that is not finite becomes 0. The inclusive start lets an event exactly at the new time
// fire in the next step.
void AnimationState::SetTime(float t) {
    time = std::isfinite(t) ? t : 0;
    startInclusive_ = true;
}

// Maps the unbounded time to a position in the clip. The early return also keeps fmod from
// dividing by zero.
float AnimationState::LocalTime() const {
    float length = Length();
    if (length <= 0) return 0;
    switch (wrapMode) {
        case WrapMode::Loop: {
            // With length 2 and time -0.5, fmod gives -0.5 and the result is 1.5.
            float t = std::fmod(time, length);
            return t < 0 ? t + length : t;
        }
        case WrapMode::PingPong: {
            // The way back is mirrored: with length 2 and time 3 the result is 4 - 3 = 1.
            float t = std::fmod(std::fabs(time), 2 * length);
            return t > length ? 2 * length - t : t;
        }
        default:
            return std::clamp(time, 0.0f, length);
    }
}

// Leaves the state enabled or disabled as it was. The new run number tells a step in progress that
// its time range is out of date.
void AnimationState::Rewind() {
    time = 0;
    startInclusive_ = true;
    ++run_;
}

// The weight is kept; Play, CrossFade and Blend set it when they start the state again.
void AnimationState::StopNow() {
    enabled = false;
    time = 0;
    fadeRate_ = 0;
    stopWhenFaded_ = false;
    startInclusive_ = true;
    ++run_;
}

// ---- Animation ----

Animation::Animation(const Animation& other)
    : Component(other),
      clip(other.clip),
      playAutomatically(other.playAutomatically),
      wrapMode(other.wrapMode),
      cullingType(other.cullingType) {
    // Each state is copied with its time and weight, so a copy shares clips but not playback.
    // Queued requests are not carried over.
    states_.reserve(other.states_.size());
    for (auto& s : other.states_)
        states_.push_back(std::make_unique<AnimationState>(*s));
}

// The clip's own mode wins, then the component's, then Once, so the result is never Default.
WrapMode Animation::EffectiveWrap(const AnimationClipData* c) const {
    if (c && c->wrapMode != WrapMode::Default) return c->wrapMode;
    return wrapMode == WrapMode::Default ? WrapMode::Once : wrapMode;
}

void Animation::AddClip(const AnimationClipDataPtr& c, std::string_view name) {
    if (!c) return;
    // The name is copied before RemoveClip because the view may point into the state about to be
    // destroyed. The wrap mode is settled here, so changing the component's mode later does not
    // affect this state.
    std::string stateName(name.empty() ? std::string_view(c->name) : name);
    RemoveClip(stateName);
    states_.push_back(std::make_unique<AnimationState>(std::move(stateName), c, EffectiveWrap(c.get())));
}

void Animation::RemoveClip(std::string_view name) {
    for (auto it = states_.begin(); it != states_.end(); ++it) {
        if ((*it)->Name() != name) continue;
        (*it)->StopNow();
        // A state removed by one of its own events stays alive until the step ends.
        if (advancing_) removed_.push_back(std::move(*it));
        states_.erase(it);
        return;
    }
}

// The pointer stays good while other clips are added, since the states are held by unique_ptr, but
// not once this name is removed or replaced.
AnimationState* Animation::GetState(std::string_view name) const {
    for (auto& s : states_)
        if (s->Name() == name) return s.get();
    return nullptr;
}

void Animation::StartState(AnimationState& state) {
    state.enabled = true;
    state.Rewind();
}

void Animation::StopOthers(const AnimationState& keep, PlayMode mode, float fadeLength) {
    for (auto& s : states_) {
        if (s.get() == &keep || !s->enabled) continue;
        if (mode == PlayMode::StopSameLayer && s->layer != keep.layer) continue;
        if (fadeLength <= 0) {
            s->StopNow();
        } else {
            s->fadeTarget_ = 0;
            // Weight lost per second: a weight of 0.5 over 0.25 seconds gives 2.
            s->fadeRate_ = s->weight / fadeLength;
            s->stopWhenFaded_ = true;
            // Advance ignores a rate of zero, so a state already at zero weight would otherwise
            // never stop.
            if (s->fadeRate_ <= 0) s->StopNow();
        }
    }
}

bool Animation::Play(std::string_view name, PlayMode mode) {
    AnimationState* s = GetState(name);
    if (!s) return false;
    StopOthers(*s, mode, 0);
    // A state that is already playing continues from its present time; call Rewind to start over.
    if (!s->enabled) StartState(*s);
    s->weight = 1;
    s->fadeRate_ = 0;
    s->stopWhenFaded_ = false;
    return true;
}

bool Animation::Play() {
    if (!clip) return false;
    // Compared by clip and not by name, since the clip may have been added under another name.
    for (auto& s : states_)
        if (s->Clip() == clip) return Play(s->Name());
    if (!GetState(clip->name)) AddClip(clip);
    return Play(clip->name);
}

bool Animation::CrossFade(std::string_view name, float fadeLength, PlayMode mode) {
    // Written as a negation so that NaN also takes the path without a fade.
    if (!(fadeLength > 0)) return Play(name, mode);
    AnimationState* s = GetState(name);
    if (!s) return false;
    if (!s->enabled) {
        StartState(*s);
        s->weight = 0;
    }
    s->fadeTarget_ = 1;
    // A state already playing fades from its present weight: from 0.25 over 0.5 seconds the rate
    // is 1.5 per second.
    s->fadeRate_ = std::max(0.0f, 1 - s->weight) / fadeLength;
    s->stopWhenFaded_ = false;
    if (s->fadeRate_ <= 0) s->weight = 1;
    StopOthers(*s, mode, fadeLength);
    return true;
}

// Other states are left alone, and a state blended down to 0 stays enabled, because only
// StopOthers asks for a stop after the fade.
void Animation::Blend(std::string_view name, float targetWeight, float fadeLength) {
    AnimationState* s = GetState(name);
    if (!s) return;
    if (!s->enabled) {
        StartState(*s);
        s->weight = 0;
    }
    targetWeight = std::max(0.0f, targetWeight);
    s->stopWhenFaded_ = false;
    if (!(fadeLength > 0)) {
        s->weight = targetWeight;
        s->fadeRate_ = 0;
        return;
    }
    s->fadeTarget_ = targetWeight;
    s->fadeRate_ = std::fabs(targetWeight - s->weight) / fadeLength;
}

void Animation::PlayQueued(std::string_view name, QueueMode queue, PlayMode mode) {
    CrossFadeQueued(name, 0, queue, mode);
}

void Animation::CrossFadeQueued(std::string_view name, float fadeLength, QueueMode queue, PlayMode mode) {
    queue_.push_back({std::string(name), fadeLength, queue, mode});
    // During a step the request waits for the end of Advance, so states are not started while the
    // loop walks them.
    if (!advancing_) StartQueued();
}

void Animation::Stop() {
    for (auto& s : states_)
        s->StopNow();
    queue_.clear();
}

// Unlike Stop without a name, this keeps the queued requests.
void Animation::Stop(std::string_view name) {
    if (AnimationState* s = GetState(name)) s->StopNow();
}

void Animation::Rewind() {
    for (auto& s : states_)
        s->Rewind();
}

void Animation::Rewind(std::string_view name) {
    if (AnimationState* s = GetState(name)) s->Rewind();
}

bool Animation::IsPlaying() const {
    return std::any_of(states_.begin(), states_.end(), [](auto& s) { return s->enabled; });
}

bool Animation::IsPlaying(std::string_view name) const {
    AnimationState* s = GetState(name);
    return s && s->enabled;
}

bool Animation::AnyPlayingInLayer(int layer) const {
    return std::any_of(states_.begin(), states_.end(),
                       [layer](auto& s) { return s->enabled && s->layer == layer; });
}

// Requests start strictly in order: one that has to wait also holds back those behind it, even on
// other layers. Names without a state are dropped.
void Animation::StartQueued() {
    while (!queue_.empty()) {
        AnimationState* s = GetState(queue_.front().name);
        if (!s) {
            queue_.erase(queue_.begin());
            continue;
        }
        // The state itself counts too, so queueing a clip that is playing waits for it to finish.
        if (queue_.front().queue == QueueMode::CompleteOthers && AnyPlayingInLayer(s->layer)) return;
        Queued q = std::move(queue_.front());
        queue_.erase(queue_.begin());
        CrossFade(q.name, q.fadeLength, q.mode);
    }
}

void Animation::Sample() {
    lastSample_.states.clear();
    for (auto& s : states_)
        if (s->enabled)
            lastSample_.states.push_back({s->Name(), s->weight, s->LocalTime(), s->NormalizedTime()});
    ++sampleCount_;
}

bool Animation::FireEvent(AnimationState& state, size_t index, unsigned run) {
    const AnimationEventData& e = state.clip_->events[index];
    if (Object().CallNamed(e.functionName, state.arguments_[index]) == 0)
        Log::Warning("Animation event " + e.functionName + " of " + state.Name() + " on " + Object().Name() +
                     " has no receiver");
    // False means the handler stopped, restarted or removed the state or destroyed the component,
    // and the remaining events of this step must not fire.
    return state.run_ == run && state.enabled && !IsDestroyed();
}

// Fires the events between two times, leaving out the start and including the end. With steps 0 to
// 0.5 and 0.5 to 1, an event at 0.5 therefore fires once, in the first. After a rewind the start
// is included, so an event at 0 is not lost.
void Animation::FireEvents(AnimationState& state, float from, float to) {
    if (!state.clip_ || state.clip_->events.empty() || from == to) return;
    const auto& events = state.clip_->events;
    const float length = state.Length();
    const bool forward = to > from;
    const bool inclusiveStart = state.startInclusive_;
    const unsigned run = state.run_;
    // Event positions on the unwrapped time line: one per cycle for looping and ping-ponging clips.
    const bool cycles =
        length > 0 && (state.wrapMode == WrapMode::Loop || state.wrapMode == WrapMode::PingPong);
    auto inRange = [&](float p) {
        if (forward) return (p > from || (inclusiveStart && p == from)) && p <= to;
        return (p < from || (inclusiveStart && p == from)) && p >= to;
    };
    long first = 0, last = 0;
    if (cycles) {
        // With length 1, moving from 0.9 to 2.1 visits cycles 0 to 2; an event at 0.5 has
        // positions 0.5, 1.5 and 2.5, and only 1.5 is in range.
        first = static_cast<long>(std::floor(std::min(from, to) / length));
        last = static_cast<long>(std::floor(std::max(from, to) / length));
        // Cycles before time 0 are left out, and the cap counts up from the lowest cycle. When
        // time runs backwards the swap makes the loop walk from the highest cycle down.
        first = std::max(0L, first);
        last = std::max(first, std::min(last, first + kMaxCyclesPerStep));
        if (!forward) std::swap(first, last);
    }
    const long stepDir = forward ? 1 : -1;
    for (long c = first;; c += stepDir) {
        const bool backwards = state.wrapMode == WrapMode::PingPong && (c % 2) != 0;
        // In travel order: ascending positions when moving forward in time.
        const bool ascendingEvents = forward != backwards;
        const size_t n = events.size();
        for (size_t k = 0; k < n; ++k) {
            // Events fire in travel order only if the clip lists them by ascending time.
            size_t i = ascendingEvents ? k : n - 1 - k;
            float e = events[i].time;
            float p = e;
            if (cycles) {
                // With length 2 and an event at 0.5, cycle 1 gives 2 + 1.5 = 3.5, which LocalTime
                // maps back to 0.5.
                p = backwards ? c * length + (length - e) : c * length + e;
                // A ping-pong turn is one moment: the event there fires once.
                if (state.wrapMode == WrapMode::PingPong && c > 0 && (backwards ? e == length : e == 0))
                    continue;
            }
            if (inRange(p) && !FireEvent(state, i, run)) return;
        }
        if (c == last) break;
    }
}

void Animation::Advance(float seconds) {
    advancing_ = true;
    // Uses an index and reads the size again each time, because event handlers may add or remove
    // states.
    for (size_t i = 0; i < states_.size(); ++i) {
        AnimationState* s = states_[i].get();
        if (!s->enabled) continue;
        const unsigned run = s->run_;
        const float from = s->time;
        const float to = from + seconds * s->speed;
        if (!std::isfinite(to)) continue;  // a bad speed holds the state where it is
        // Set before the events fire, so a handler sees the new time and its own change to the
        // time is not overwritten.
        s->time = to;
        FireEvents(*s, from, to);
        if (IsDestroyed()) break;
        // The pointer is compared first, as the slot may now hold another state. Reading a removed
        // state is still valid because removed_ keeps it until the end. After a rewind, skipping
        // the rest preserves the inclusive start.
        if (i >= states_.size() || states_[i].get() != s || s->run_ != run || !s->enabled) continue;
        s->startInclusive_ = false;
        if (s->fadeRate_ > 0) {
            // Fades run on step time and ignore the state's speed. The last part snaps to the
            // target instead of overshooting it.
            float step = s->fadeRate_ * seconds;
            if (std::fabs(s->fadeTarget_ - s->weight) <= step) {
                s->weight = s->fadeTarget_;
                s->fadeRate_ = 0;
                if (s->stopWhenFaded_ && s->weight <= 0) {
                    s->StopNow();
                    continue;
                }
            } else {
                s->weight += s->fadeTarget_ > s->weight ? step : -step;
            }
        }
        const float length = s->Length();
        // Checked after FireEvents so that an event at the very end still fires. Playing backwards
        // ends at 0; the other wrap modes stay enabled.
        if (s->wrapMode == WrapMode::Once && (s->speed >= 0 ? to >= length : to <= 0)) s->StopNow();
    }
    // Runs after the loop, so a clip that ended in this step already frees its layer.
    if (!IsDestroyed()) StartQueued();
    advancing_ = false;
    removed_.clear();
}

void Animation::WhenEnabled() {
    AnimationSystem::Of(Object().Manager().GetEngine()).Track(*this);
    if (playAutomatically && clip) Play();
}

void Animation::WhenDisabled() {
    // The states keep their time and weight, so playback resumes where it was when the component
    // is enabled again.
    AnimationSystem::Of(Object().Manager().GetEngine()).Untrack(*this);
}

// ---- AnimationSystem ----

AnimationSystem::AnimationSystem(Engine& engine) : engine_(engine), step_(engine.Options().fixedStep) {
    // The negated test also replaces NaN with the fallback.
    if (!(step_ > 0)) step_ = 1.0 / 60.0;
    hookId_ = engine_.AddFrameHook(FramePhase::Animate, [this] { AdvanceFrame(); });
}

AnimationSystem::~AnimationSystem() {
    // The hook captures this object, so it must not outlive it.
    engine_.RemoveFrameHook(hookId_);
}

AnimationSystem& AnimationSystem::Of(Engine& engine) {
    if (AnimationSystem* existing = engine.Find<AnimationSystem>()) return *existing;
    return engine.Set(std::make_unique<AnimationSystem>(engine));
}

AnimationSystem& AnimationSystem::Current() {
    return Of(Engine::Require());
}

void AnimationSystem::Track(Animation& animation) {
    for (auto& w : playing_)
        if (w.lock().get() == &animation) return;
    // A weak pointer, so tracking does not keep a component alive.
    playing_.push_back(std::static_pointer_cast<Animation>(animation.shared_from_this()));
}

void AnimationSystem::Untrack(Animation& animation) {
    for (auto& w : playing_)
        if (w.lock().get() == &animation) {
            // Emptied and not erased, because a handler may cause this while AdvanceFrame is
            // walking the list; the flag asks for the cleanup there.
            w.reset();
            untracked_ = true;
        }
}

void AnimationSystem::AdvanceFrame() {
    // Time short of a full step is carried to the next frame. With a step of 1/60, a frame of 0.05
    // seconds gives three steps.
    pending_ += engine_.GetTime().DeltaTime();
    int steps = 0;
    // The tolerance absorbs the rounding of single-precision frame times.
    while (pending_ >= step_ - 1e-7 && steps < kMaxStepsPerFrame) {
        pending_ -= step_;
        ++steps;
    }
    // A frame of 1 second at 1/60 runs 10 steps and leaves 50/60; cutting that to one step drops
    // the backlog.
    if (steps == kMaxStepsPerFrame) pending_ = std::min(pending_, step_);
    for (int n = 0; n < steps; ++n) {
        ++steps_;
        for (size_t i = 0; i < playing_.size(); ++i) {
            // The lock keeps the component alive through Advance even if a handler releases it.
            auto animation = playing_[i].lock();
            if (!animation) {
                untracked_ = true;
                continue;
            }
            if (!animation->IsDestroyed() && animation->IsActiveAndEnabled())
                animation->Advance(static_cast<float>(step_));
        }
    }
    if (untracked_) {
        std::erase_if(playing_, [](const std::weak_ptr<Animation>& w) { return w.expired(); });
        untracked_ = false;
    }
}

}  // namespace platform
