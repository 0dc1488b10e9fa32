#pragma once
// The music channel's player, on the music object beside its looping source: switches tracks by
// fading the old one out and the new one in, and changes the volume at once or smoothly, every curve a
// cubic ease-in-out on game time.
#include "platform/engine/Audio.h"
#include "platform/engine/Component.h"

class MusicPlayer : public platform::Component {
public:
    enum class MusicPlayerStatus { Playing = 0, FadingOut = 1, FadingIn = 2 };

    MusicPlayerStatus status = MusicPlayerStatus::Playing;
    // Started when the fade-out ends.
    platform::AudioClipPtr nextclip;
    float fadeOut = 0;
    float fadeIn = 0;
    // Game time at which the current fade began.
    float fadeStart = 0;
    // The target volume, 0..1.
    float volume = 1;
    bool smoothVolume = false;
    float smoothVolumeBeginValue = 0;
    float smoothVolumeDuration = 0;
    float smoothVolumeStart = 0;

    // The value at elapsed time t of a change by c over d seconds.
    static float CubicEaseInOut(float t, float c, float d);

    // A track while another plays waits for the fade-out; otherwise it starts at once at volume 0 and
    // fades in. A missing clip changes nothing.
    void playMusic(const platform::AudioClipPtr& a, float fadeOut, float fadeIn);
    // Fades out and stops; a waiting track still starts afterwards.
    void stopMusic(float fadeOut);
    // The target, clamped to 0..1, reached over `duration` seconds, or at once when it is 0 and no fade
    // runs; a running fade takes the new target over.
    void setMusicVolume(float volume, float duration);
    void pauseMusic();
    // Resumes a paused track; starts a stopped one from its beginning at the source's volume.
    void unpauseMusic();

    // The music source on this object.
    platform::SoundSource* Source() const;

protected:
    void WhenWoken() override;
    void Update() override;

private:
    float Now() const;
};
