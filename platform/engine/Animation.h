#pragma once
// The player of clips on an object: a state per clip by name (enabled, weight, speed, time), played at
// once, cross-faded, queued, stopped or sampled. There is no motion data; what a clip does is its length,
// its wrap mode and its timed events, each of which calls a named operation with its argument on every
// component of the object: once each time the state's time passes the event (an event at 0 when the state
// starts or is rewound; at each turn of a looping or ping-ponging clip once). Every player of an engine
// advances in fixed steps of the engine's step length (game time), so one input sequence gives one result.
//
//   auto* anim = object->AddComponent<Animation>();
//   anim->AddClip(clip, "Wave");
//   anim->CrossFade("Wave", 0.2f);           // fades the others out over 0.2 s
//   (*anim)["Wave"]->speed = 2;              // the state by name; null when there is none
#include <any>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/AnimationClipData.h"
#include "platform/engine/Component.h"

namespace platform {

class Engine;
class Animation;

enum class PlayMode { StopSameLayer, StopAll };
// CompleteOthers starts a queued clip once nothing else of its layer plays; PlayNow at once.
enum class QueueMode { CompleteOthers, PlayNow };
// Headless, every player animates; the setting is kept for callers that state it.
enum class AnimationCulling { AlwaysAnimate, BasedOnRenderers };

class AnimationState {
public:
    AnimationState(std::string name, AnimationClipDataPtr clip, WrapMode wrapMode);

    const std::string& Name() const { return name_; }
    const AnimationClipDataPtr& Clip() const { return clip_; }
    float Length() const { return clip_ ? clip_->length : 0; }

    bool enabled = false;
    float weight = 0;
    float speed = 1;
    // Seconds since the state began, not wrapped: a looping state's time keeps growing.
    float time = 0;
    int layer = 0;
    WrapMode wrapMode = WrapMode::Once;

    float NormalizedTime() const { return Length() > 0 ? time / Length() : 0; }
    void SetNormalizedTime(float t) { SetTime(t * Length()); }
    // Moves the state without firing the events in between.
    void SetTime(float t);
    // The time within the clip, by the wrap mode.
    float LocalTime() const;

private:
    friend class Animation;

    void Rewind();
    void StopNow();

    std::string name_;
    AnimationClipDataPtr clip_;
    // The events' arguments, made once.
    std::vector<std::any> arguments_;
    float fadeTarget_ = 1;
    float fadeRate_ = 0;  // weight per second; 0 when not fading
    bool stopWhenFaded_ = false;
    // An event at exactly the state's time fires on the next step (a state just started or rewound).
    bool startInclusive_ = true;
    // Changes whenever the state is restarted or stopped, so that events of an old run stop firing.
    unsigned run_ = 0;
};

// What one Sample() saw: each enabled state with its weight and clip time.
struct AnimationSample {
    struct Entry {
        std::string name;
        float weight = 0;
        float localTime = 0;
        float normalizedTime = 0;
    };
    std::vector<Entry> states;
};

class Animation : public Component {
public:
    Animation() = default;
    // A copy takes the clips under their names and the settings; its states start stopped, as added.
    Animation(const Animation& other);

    // The clip played automatically when the object is enabled.
    AnimationClipDataPtr clip;
    bool playAutomatically = true;
    // The wrap mode of states whose clip says Default; Default here means Once.
    WrapMode wrapMode = WrapMode::Default;
    AnimationCulling cullingType = AnimationCulling::BasedOnRenderers;

    // Adds the clip under `name` (its own name when empty), replacing a state of that name.
    void AddClip(const AnimationClipDataPtr& clip, std::string_view name = {});
    void RemoveClip(std::string_view name);
    int GetClipCount() const { return static_cast<int>(states_.size()); }
    // Null when there is no state of that name.
    AnimationState* GetState(std::string_view name) const;
    AnimationState* operator[](std::string_view name) const { return GetState(name); }
    const std::vector<std::unique_ptr<AnimationState>>& States() const { return states_; }

    // At full weight at once; a state that already plays goes on from where it is. The others of its
    // layer (or all) stop. False when there is no such state.
    bool Play(std::string_view name, PlayMode mode = PlayMode::StopSameLayer);
    // The default clip.
    bool Play();
    // Fades the state in and the others of its layer (or all) out over fadeLength seconds.
    bool CrossFade(std::string_view name, float fadeLength = 0.3f, PlayMode mode = PlayMode::StopSameLayer);
    void PlayQueued(std::string_view name, QueueMode queue = QueueMode::CompleteOthers,
                    PlayMode mode = PlayMode::StopSameLayer);
    void CrossFadeQueued(std::string_view name, float fadeLength = 0.3f,
                         QueueMode queue = QueueMode::CompleteOthers,
                         PlayMode mode = PlayMode::StopSameLayer);
    // Fades the state's weight towards target; at 0 it keeps playing unless stopped.
    void Blend(std::string_view name, float targetWeight = 1, float fadeLength = 0.3f);
    void Stop();
    void Stop(std::string_view name);
    void Rewind();
    void Rewind(std::string_view name);
    bool IsPlaying() const;
    bool IsPlaying(std::string_view name) const;

    // Evaluates the enabled states at their current times (no time passes, no event fires).
    void Sample();
    const AnimationSample& LastSample() const { return lastSample_; }
    int SampleCount() const { return sampleCount_; }

    // One step of `seconds` of game time: states advance, fire the events they pass, fade and end;
    // queued clips start. The engine calls it; tests may too.
    void Advance(float seconds);

protected:
    void WhenEnabled() override;
    void WhenDisabled() override;

private:
    struct Queued {
        std::string name;
        float fadeLength = 0;
        QueueMode queue = QueueMode::CompleteOthers;
        PlayMode mode = PlayMode::StopSameLayer;
    };

    WrapMode EffectiveWrap(const AnimationClipData* clip) const;
    void StopOthers(const AnimationState& keep, PlayMode mode, float fadeLength);
    void StartState(AnimationState& state);
    void FireEvents(AnimationState& state, float from, float to);
    bool FireEvent(AnimationState& state, size_t index, unsigned run);
    bool AnyPlayingInLayer(int layer) const;
    void StartQueued();

    std::vector<std::unique_ptr<AnimationState>> states_;
    std::vector<Queued> queue_;
    // States removed while a step runs, kept alive until it ends.
    std::vector<std::unique_ptr<AnimationState>> removed_;
    bool advancing_ = false;
    AnimationSample lastSample_;
    int sampleCount_ = 0;
};

// The engine's players of clips, advanced in the animate stage in fixed steps of the engine's step
// length of game time.
class AnimationSystem {
public:
    explicit AnimationSystem(Engine& engine);
    ~AnimationSystem();
    AnimationSystem(const AnimationSystem&) = delete;
    AnimationSystem& operator=(const AnimationSystem&) = delete;

    static AnimationSystem& Of(Engine& engine);
    static AnimationSystem& Current();

    // The length of one step in seconds of game time.
    double StepLength() const { return step_; }
    long long StepCount() const { return steps_; }

private:
    friend class Animation;
    void Track(Animation& animation);
    void Untrack(Animation& animation);
    void AdvanceFrame();

    Engine& engine_;
    int hookId_ = 0;
    double step_;
    double pending_ = 0;
    long long steps_ = 0;
    std::vector<std::weak_ptr<Animation>> playing_;
    bool untracked_ = false;
};

}  // namespace platform
