/*
 * Moves each source's playback on once a frame and logs every play as it begins. Play, PlayDelayed
 * and PlayOneShot set the source's playback state and hand it to AudioSystem::Track; the log
 * record is written when a voice starts, so a delayed play is logged only once its delay has run
 * out. AdvanceSources, hooked into the Animate phase, calls Advance on the tracked sources and
 * drops those with nothing under way. Two fields join the sides: the tracked flag keeps a source
 * in the list once, and startFrame keeps a new voice still during the frame it began in.
 */
#include "platform/engine/Audio.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"

namespace platform {

namespace {
// A voice within this of its clip's end has ended (frame lengths are floats).
constexpr double EndTolerance = 1e-6;

// The NaN test comes first because std::clamp would hand a NaN straight back, and it would then
// spread into times and volumes.
float ClampOr(float value, float low, float high, float ifNotANumber) {
    if (std::isnan(value)) return ifNotANumber;
    return std::clamp(value, low, high);
}
}  // namespace

// ---- SoundSource ----

void SoundSource::SetClip(AudioClipPtr clip) {
    // Setting the same clip again must not interrupt it.
    if (clip == settings_.clip) return;
    settings_.clip = std::move(clip);
    playback_.state = State::Stopped;
    playback_.time = 0;
    // With the clip stopped, only one-shots count as voices here. If some are held by the pause
    // they stay held; otherwise the pause has nothing left to hold and is lifted.
    if (!HasVoices()) playback_.paused = false;
}

void SoundSource::SetVolume(float volume) {
    settings_.volume = ClampOr(volume, 0, 1, 0);
}

void SoundSource::SetPitch(float pitch) {
    // A pitch of 0 is allowed and holds voices in place without ending them; NaN becomes the
    // normal pitch of 1.
    settings_.pitch = ClampOr(pitch, 0, 3, 1);
}

bool SoundSource::CanPlay() const {
    if (!IsDestroyed() && Enabled() && Object().ActiveInHierarchy()) return true;
    Log::Warning("Audio source on '" + Object().Name() +
                 "' cannot play: it is disabled or its object is inactive");
    return false;
}

void SoundSource::Play() {
    if (!CanPlay()) return;
    // Resumes only when the clip itself was playing or waiting out its delay. If the pause held
    // nothing but one-shots, it is lifted and the clip starts from its beginning.
    if (playback_.paused && playback_.state != State::Stopped) {
        playback_.paused = false;
        return;
    }
    playback_.paused = false;
    if (!settings_.clip) return;
    StartClip(Object().Manager().GetEngine().GetTime().FrameCount());
}

void SoundSource::PlayDelayed(float seconds) {
    // Written as a negation so that NaN also plays at once.
    if (!(seconds > 0)) {
        Play();
        return;
    }
    if (!CanPlay()) return;
    playback_.paused = false;
    if (!settings_.clip) return;
    // Takes the place of a clip already playing, which ends here. Delayed and Playing both imply
    // that a clip is set, since SetClip goes back to Stopped; StartClip relies on that.
    playback_.state = State::Delayed;
    playback_.time = 0;
    playback_.delay = seconds;
    playback_.startFrame = Object().Manager().GetEngine().GetTime().FrameCount();
    AudioSystem::Of(Object().Manager().GetEngine()).Track(*this);
}

// Shared by Play and by a delay running out in Advance. The volume is logged as it is at this
// moment; later changes do not touch the record.
void SoundSource::StartClip(long frame) {
    playback_.state = State::Playing;
    playback_.time = 0;
    playback_.delay = 0;
    playback_.startFrame = frame;
    auto& audio = AudioSystem::Of(Object().Manager().GetEngine());
    audio.Record(*this, *settings_.clip, false, EffectiveVolume());
    audio.Track(*this);
}

void SoundSource::PlayOneShot(const AudioClipPtr& clip, float volumeScale) {
    if (!clip) {
        Log::Warning("PlayOneShot on '" + Object().Name() + "' was called without a clip");
        return;
    }
    if (!CanPlay()) return;
    float scale = ClampOr(volumeScale, 0, 1, 0);
    Engine& engine = Object().Manager().GetEngine();
    // Room for a few overlapping one-shots from the first, so that a burst does not grow the list.
    if (playback_.oneShots.capacity() == 0) playback_.oneShots.reserve(8);
    // On a paused source the voice is added and logged but does not move until the pause ends.
    playback_.oneShots.push_back({clip, 0, engine.GetTime().FrameCount()});
    auto& audio = AudioSystem::Of(engine);
    audio.Record(*this, *clip, true, EffectiveVolume(scale));
    audio.Track(*this);
}

// The tracked flag is left alone: the source is still in the system's list until the next pass
// drops it, and a Play before then must not add it again.
void SoundSource::Stop() {
    playback_.state = State::Stopped;
    playback_.time = 0;
    playback_.delay = 0;
    playback_.oneShots.clear();
    playback_.paused = false;
}

void SoundSource::Pause() {
    // A pause with nothing under way would linger and hold back a later one-shot, as PlayOneShot
    // does not lift it.
    if (HasVoices()) playback_.paused = true;
}

void SoundSource::UnPause() {
    playback_.paused = false;
}

bool SoundSource::IsPlaying() const {
    return !playback_.paused && HasVoices();
}

int SoundSource::VoiceCount() const {
    if (playback_.paused) return 0;
    // A clip waiting out its delay counts for IsPlaying but is not yet a voice.
    return (playback_.state == State::Playing ? 1 : 0) + static_cast<int>(playback_.oneShots.size());
}

void SoundSource::SetTime(float seconds) {
    float length = settings_.clip ? settings_.clip->length : 0;
    // Without a clip the length is 0, so the time is too. StartClip resets the time, so a position
    // has to be set after Play to last.
    playback_.time = ClampOr(seconds, 0, length, 0);
}

int SoundSource::TimeSamples() const {
    if (!settings_.clip) return 0;
    // A position set in samples reads back the same despite the seconds in between.
    return static_cast<int>(std::floor(playback_.time * settings_.clip->frequency + 1e-6));
}

void SoundSource::SetTimeSamples(int samples) {
    if (!settings_.clip || settings_.clip->frequency <= 0) return;
    double length = settings_.clip->length;
    // For a clip of 2 seconds at 44100, sample 22050 gives 0.5 s, while 100000 would give about
    // 2.27 s and is held at 2.
    double time = static_cast<double>(samples) / settings_.clip->frequency;
    playback_.time = time < 0 ? 0 : time > length ? length : time;
}

float SoundSource::EffectiveVolume(float volumeScale) const {
    if (settings_.mute) return 0;
    // A volume of 0.5 at scale 0.5 with the listener at 0.8 gives 0.2, or 0.25 when the listener
    // is ignored.
    float volume = settings_.volume * volumeScale;
    if (!settings_.ignoreListenerVolume)
        volume *= AudioSystem::Of(Object().Manager().GetEngine()).ListenerVolume();
    return volume;
}

void SoundSource::WhenEnabled() {
    if (settings_.playWhenWoken && settings_.clip) Play();
}

void SoundSource::WhenDisabled() {
    // The position and any pause are lost, so enabling the source again starts the clip over.
    Stop();
}

bool SoundSource::Advance(double seconds, long frame) {
    if (playback_.paused) return HasVoices();
    // Pitch speeds up the clip and the one-shots, but not the delay, which counts plain seconds.
    double step = seconds * settings_.pitch;
    if (playback_.state == State::Delayed && playback_.startFrame != frame) {
        playback_.delay -= seconds;
        if (playback_.delay <= EndTolerance) {
            // Taken before StartClip, which clears the delay. With 0.1 s left, a frame of 0.25 s
            // and pitch 2, the clip is 0.15 s late and begins at 0.3 s.
            double late = -playback_.delay;
            StartClip(frame);
            playback_.time = late > 0 ? late * settings_.pitch : 0;
        }
    } else if (playback_.state == State::Playing && playback_.startFrame != frame) {
        double length = settings_.clip ? settings_.clip->length : 0;
        playback_.time += step;
        if (playback_.time >= length - EndTolerance) {
            if (settings_.loop && length > 0) {
                // Keeps the overshoot, even over several rounds: 2.2 s into a 2 s clip becomes 0.2
                // s. A time just short of the end passes through fmod unchanged, so the next line
                // takes it to the start.
                playback_.time = std::fmod(playback_.time, length);
                if (playback_.time >= length - EndTolerance) playback_.time = 0;
            } else if (!settings_.loop) {
                playback_.state = State::Stopped;
                playback_.time = 0;
            } else {
                playback_.time = 0;  // a looping clip of no length plays on at its start
            }
        }
    }
    // Frees a one-shot's hold on its clip as it ends. The clip is never null here, because
    // PlayOneShot refuses one.
    std::erase_if(playback_.oneShots, [&](OneShot& shot) {
        if (shot.startFrame == frame) return false;
        shot.time += step;
        return shot.time >= shot.clip->length - EndTolerance;
    });
    return HasVoices();
}

// ---- SoundListener ----

float SoundListener::Volume() {
    return AudioSystem::Current().ListenerVolume();
}

void SoundListener::SetVolume(float volume) {
    AudioSystem::Current().SetListenerVolume(volume);
}

// ---- AudioSystem ----

AudioSystem::AudioSystem(Engine& engine) : engine_(engine) {
    // The hook captures this, so the destructor has to remove it.
    hookId_ = engine_.AddFrameHook(FramePhase::Animate, [this] { AdvanceSources(); });
}

AudioSystem::~AudioSystem() {
    engine_.RemoveFrameHook(hookId_);
}

AudioSystem& AudioSystem::Of(Engine& engine) {
    if (AudioSystem* existing = engine.Find<AudioSystem>()) return *existing;
    return engine.Set(std::make_unique<AudioSystem>(engine));
}

AudioSystem& AudioSystem::Current() {
    return Of(Engine::Require());
}

void AudioSystem::SetListenerVolume(float volume) {
    listenerVolume_ = ClampOr(volume, 0, 1, 0);
}

void AudioSystem::Track(SoundSource& source) {
    // A source listed twice would advance twice a frame and play at double speed.
    if (source.playback_.tracked) return;
    source.playback_.tracked = true;
    // Stored as a weak pointer, so the list does not keep a source alive.
    sources_.push_back(std::static_pointer_cast<SoundSource>(source.shared_from_this()));
}

void AudioSystem::Record(SoundSource& source, const AudioClip& clip, bool oneShot, float volume) {
    const Time& time = engine_.GetTime();
    PlayRecord record;
    record.frame = time.FrameCount();
    record.gameTime = time.GameTime();
    record.realTime = time.RealtimeSinceStartup();
    record.objectName = Keep(source.Object().Name());
    record.clipName = Keep(clip.name);
    record.oneShot = oneShot;
    record.volume = volume;
    record.source = source.HandleOf<SoundSource>();
    log_.Add(record);
}

std::string_view AudioSystem::Keep(const std::string& name) {
    // A name already kept is found without making a node.
    return *names_.insert(name).first;
}

void PlayLogRecords::Add(const PlayRecord& record) {
    if (records_.size() < limit_) {
        // The whole block at the first play, so the log never moves or grows after it.
        if (records_.empty()) records_.reserve(limit_);
        records_.push_back(record);
        return;
    }
    // With a limit of 4, the fifth record overwrites slot 0 and oldest_ becomes 1; reading index 3
    // then gives slot (1 + 3) % 4 = 0, the newest.
    records_[oldest_] = record;
    oldest_ = (oldest_ + 1) % limit_;
}

void AudioSystem::AdvanceSources() {
    const Time& time = engine_.GetTime();
    double seconds = time.UnscaledDeltaTime();
    long frame = time.FrameCount();
    // Sources that start while this pass runs land in sources_ again and wait for the next frame. The two
    // lists trade places, so their room is kept from frame to frame.
    advancing_.swap(sources_);
    sources_.clear();
    for (auto& weak : advancing_) {
        auto source = weak.lock();
        if (!source) continue;
        // The source stays marked as tracked while it advances, so a delayed clip that starts here
        // is not added by Track as well; this push is its one entry.
        if (!source->IsDestroyed() && source->Advance(seconds, frame)) {
            sources_.push_back(weak);
        } else {
            source->playback_.tracked = false;
        }
    }
    advancing_.clear();
}

}  // namespace platform
