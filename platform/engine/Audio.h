#pragma once
// Audio without sound: sources keep time as if they played, and every play goes into the engine's
// play log, so tests can tell what played, when and how loud.
//
// Playback runs on real (unscaled) frame time: slowing or stopping the game's clock does not slow the
// sound, so a one-shot played while the game is paused still ends.
#include <cstddef>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/AudioClip.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

namespace platform {

class Engine;
class SoundSource;

// One play as it began. The names are the audio system's own copies and live as long as it does.
struct PlayRecord {
    long frame = 0;
    double gameTime = 0;
    double realTime = 0;
    std::string_view objectName;
    std::string_view clipName;
    bool oneShot = false;
    // Source volume × one-shot scale × listener volume (unless the source ignores it); 0 when muted.
    float volume = 0;
    Handle<SoundSource> source;
};

// The most recent plays, oldest first, in one block that is reused once full: a play allocates nothing
// once the log has reached its limit.
class PlayLogRecords {
public:
    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = PlayRecord;
        using difference_type = std::ptrdiff_t;
        using pointer = const PlayRecord*;
        using reference = const PlayRecord&;

        const_iterator() = default;
        reference operator*() const { return (*log_)[index_]; }
        pointer operator->() const { return &(*log_)[index_]; }
        const_iterator& operator++() {
            ++index_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator was = *this;
            ++index_;
            return was;
        }
        bool operator==(const const_iterator& other) const { return index_ == other.index_; }

    private:
        friend class PlayLogRecords;
        const_iterator(const PlayLogRecords* log, size_t index) : log_(log), index_(index) {}
        const PlayLogRecords* log_ = nullptr;
        size_t index_ = 0;
    };

    explicit PlayLogRecords(size_t limit) : limit_(limit) {}

    size_t size() const { return records_.size(); }
    bool empty() const { return records_.empty(); }
    const PlayRecord& operator[](size_t i) const { return records_[(oldest_ + i) % records_.size()]; }
    const PlayRecord& front() const { return (*this)[0]; }
    const PlayRecord& back() const { return (*this)[size() - 1]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }
    void clear() {
        records_.clear();
        oldest_ = 0;
    }
    // Adds a record, in place of the oldest once the limit is reached.
    void Add(const PlayRecord& record);

private:
    size_t limit_;
    size_t oldest_ = 0;
    std::vector<PlayRecord> records_;
};

class SoundSource : public Component {
public:
    // A copy (of a template) takes the settings, never what is playing.
    static constexpr auto CopyMembers() { return CopyFresh(&SoundSource::playback_); }

    const AudioClipPtr& Clip() const { return settings_.clip; }
    // Another clip stops the clip playing; one-shots go on.
    void SetClip(AudioClipPtr clip);
    float Volume() const { return settings_.volume; }
    // Clamped to 0..1.
    void SetVolume(float volume);
    float Pitch() const { return settings_.pitch; }
    // Clamped to 0..3; reverse play is not modelled.
    void SetPitch(float pitch);
    bool Loop() const { return settings_.loop; }
    void SetLoop(bool loop) { settings_.loop = loop; }
    bool Mute() const { return settings_.mute; }
    void SetMute(bool mute) { settings_.mute = mute; }
    bool IgnoreListenerVolume() const { return settings_.ignoreListenerVolume; }
    void SetIgnoreListenerVolume(bool ignore) { settings_.ignoreListenerVolume = ignore; }
    // Plays the clip whenever the component is enabled.
    bool PlayWhenWoken() const { return settings_.playWhenWoken; }
    void SetPlayWhenWoken(bool play) { settings_.playWhenWoken = play; }

    // Starts the clip from its beginning; on a paused source it resumes instead.
    void Play();
    void PlayDelayed(float seconds);
    // Plays a clip once beside whatever plays already; clips and one-shots overlap freely.
    void PlayOneShot(const AudioClipPtr& clip, float volumeScale = 1);
    // Stops the clip and every one-shot; the time goes back to 0.
    void Stop();
    // Holds the clip, its delay and the one-shots where they are.
    void Pause();
    void UnPause();
    // Anything under way and not paused: the clip (also while its delay runs) or a one-shot.
    bool IsPlaying() const;
    bool IsPaused() const { return playback_.paused; }
    // Voices sounding now (the clip and each one-shot); 0 while paused.
    int VoiceCount() const;
    // Seconds into the clip.
    float Time() const { return static_cast<float>(playback_.time); }
    void SetTime(float seconds);
    // The position in sample frames of the clip's own rate; 0 without a clip.
    int TimeSamples() const;
    void SetTimeSamples(int samples);
    // What a play of the clip at this volume scale would sound at now.
    float EffectiveVolume(float volumeScale = 1) const;

protected:
    void WhenEnabled() override;
    void WhenDisabled() override;

private:
    friend class AudioSystem;

    struct Settings {
        AudioClipPtr clip;
        float volume = 1;
        float pitch = 1;
        bool loop = false;
        bool mute = false;
        bool ignoreListenerVolume = false;
        bool playWhenWoken = true;
    };
    enum class State { Stopped, Delayed, Playing };
    struct OneShot {
        AudioClipPtr clip;
        double time = 0;
        long startFrame = 0;
    };
    struct Playback {
        State state = State::Stopped;
        double time = 0;
        double delay = 0;
        long startFrame = 0;  // a voice started in a frame first advances in the next one
        bool paused = false;
        bool tracked = false;
        std::vector<OneShot> oneShots;
    };

    bool CanPlay() const;
    void StartClip(long frame);
    bool HasVoices() const { return playback_.state != State::Stopped || !playback_.oneShots.empty(); }
    // One frame of playback; false once nothing is left under way.
    bool Advance(double seconds, long frame);

    Settings settings_;
    Playback playback_;
};

// The listener: the engine-wide master volume. Sources that ignore it keep their own volume.
class SoundListener : public Component {
public:
    static float Volume();
    // Clamped to 0..1.
    static void SetVolume(float volume);
};

// The audio state of one engine: the listener volume, the sources under way and the play log.
class AudioSystem {
public:
    explicit AudioSystem(Engine& engine);
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    // The engine's audio, made on first use.
    static AudioSystem& Of(Engine& engine);
    static AudioSystem& Current();

    float ListenerVolume() const { return listenerVolume_; }
    void SetListenerVolume(float volume);

    // The most recent plays, oldest first; at most PlayLogLimit are kept.
    static constexpr size_t PlayLogLimit = 4096;
    const PlayLogRecords& PlayLog() const { return log_; }
    void ClearPlayLog() { log_.clear(); }

private:
    friend class SoundSource;
    void Track(SoundSource& source);
    void Record(SoundSource& source, const AudioClip& clip, bool oneShot, float volume);
    void AdvanceSources();

    Engine& engine_;
    int hookId_ = 0;
    float listenerVolume_ = 1;
    // Object and clip names as played, each kept once for the records to point at.
    std::string_view Keep(const std::string& name);
    std::set<std::string, std::less<>> names_;
    PlayLogRecords log_{PlayLogLimit};
    std::vector<std::weak_ptr<SoundSource>> sources_;
    std::vector<std::weak_ptr<SoundSource>> advancing_;
};

}  // namespace platform
