/*
 * Keeps a small state machine on the music object: commands store a target, lengths and a start
 * time, and Update turns them into source volumes each frame. A track asked for during another
 * waits in nextclip until the fade-out ends, and then fades in. Fades and smooth volume changes
 * share the source's volume, and a running fade wins. Playing is the status whenever no fade runs,
 * even when the source is stopped.
 */
#include "game/services/MusicPlayer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"

float MusicPlayer::CubicEaseInOut(float t, float c, float d) {
    // Scales time so that u runs from 0 to 2 and each half of the change takes one unit. For c =
    // 0.8 and d = 3, t = 0.75 gives 0.4 × 0.125 = 0.05, and t = 1.5 gives 0.4.
    float u = t / (d / 2);
    if (u < 1) return c / 2 * u * u * u;
    u -= 2;
    return c / 2 * (u * u * u + 2);
}

void MusicPlayer::playMusic(const platform::AudioClipPtr& a, float fadeOutSeconds, float fadeInSeconds) {
    platform::SoundSource* source = Source();
    if (!a) {
        platform::Log::Warning("Music player was asked to play without a clip; the music is left as it is");
        return;
    }
    if (!source) return;
    Object().SetName("Music Manager - " + a->name);
    if (source->IsPlaying()) {
        // Both lengths are stored now, although fadeIn is read only after the switch.
        fadeOut = fadeOutSeconds;
        fadeIn = fadeInSeconds;
        nextclip = a;
        status = MusicPlayerStatus::FadingOut;
    } else {
        fadeIn = fadeInSeconds;
        // Silenced before Play, so the new clip is not heard at the volume the last one left.
        source->SetVolume(0);
        source->SetClip(a);
        source->Play();
        status = MusicPlayerStatus::FadingIn;
    }
    fadeStart = Now();
}

void MusicPlayer::stopMusic(float fadeOutSeconds) {
    fadeOut = fadeOutSeconds;
    status = MusicPlayerStatus::FadingOut;
    fadeStart = Now();
}

void MusicPlayer::setMusicVolume(float newVolume, float duration) {
    // NaN is handled apart because std::clamp would pass it through.
    volume = std::isnan(newVolume) ? 0 : std::clamp(newVolume, 0.0f, 1.0f);
    platform::SoundSource* source = Source();
    smoothVolumeBeginValue = source ? source->Volume() : 0;
    smoothVolumeDuration = duration;
    smoothVolumeStart = Now();
    if (duration > 0) smoothVolume = true;
    // During a fade the source is left alone: Update reads the new target on its next step.
    if (status == MusicPlayerStatus::Playing && duration == 0 && source) source->SetVolume(volume);
}

void MusicPlayer::pauseMusic() {
    if (platform::SoundSource* source = Source()) source->Pause();
}

void MusicPlayer::unpauseMusic() {
    platform::SoundSource* source = Source();
    if (source && !source->IsPlaying()) source->Play();
}

platform::SoundSource* MusicPlayer::Source() const {
    return GetComponent<platform::SoundSource>();
}

void MusicPlayer::WhenWoken() {
    // The player drives a source; an object given only the player gets one.
    if (!Source()) Object().AddComponent<platform::SoundSource>();
}

void MusicPlayer::Update() {
    platform::SoundSource* source = Source();
    if (!source) return;
    const float now = Now();

    if (smoothVolume) {
        if (status == MusicPlayerStatus::FadingOut || status == MusicPlayerStatus::FadingIn) {
            smoothVolume = false;
        } else {
            const float t = now - smoothVolumeStart;
            const float b = smoothVolumeBeginValue;
            const float d = smoothVolumeDuration;
            // Bounded by the target: float rounding near the end must not step past it.
            if (volume > b)
                source->SetVolume(std::min(b + CubicEaseInOut(t, volume - b, d), volume));
            else if (volume < b)
                source->SetVolume(std::max(b - CubicEaseInOut(t, b - volume, d), volume));
            if (now > smoothVolumeStart + d) {
                source->SetVolume(volume);
                smoothVolume = false;
            }
        }
    }

    // Stands before the fade-out step, so a track started there gets its first fade-in step in the
    // next update.
    if (status == MusicPlayerStatus::FadingIn) {
        if (now < fadeStart + fadeIn) {
            source->SetVolume(std::min(CubicEaseInOut(now - fadeStart, volume, fadeIn), volume));
        } else {
            source->SetVolume(volume);
            status = MusicPlayerStatus::Playing;
        }
    }

    if (status == MusicPlayerStatus::FadingOut) {
        if (now < fadeStart + fadeOut) {
            // Starts from the target, whatever level the source had.
            source->SetVolume(volume - CubicEaseInOut(now - fadeStart, volume, fadeOut));
        } else {
            source->Stop();
            source->SetVolume(0);
            // The resting status, replaced below when a track waits.
            status = MusicPlayerStatus::Playing;
            if (nextclip) {
                source->SetClip(nextclip);
                source->Play();
                nextclip.reset();
                // The fade-in counts from the actual switch, which can be later than fadeStart +
                // fadeOut.
                fadeStart = now;
                status = MusicPlayerStatus::FadingIn;
            }
        }
    }
}

float MusicPlayer::Now() const {
    return static_cast<float>(Object().Manager().GetEngine().GetTime().GameTime());
}
