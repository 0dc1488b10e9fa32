#pragma once
// The character-voice channel: one source on a long-lived object, with its own volume that the
// listener's master volume does not scale.
#include "platform/engine/Audio.h"
#include "platform/engine/Component.h"

class CVManager : public platform::Component {
public:
    // The engine's instance; made with its object "CV Manager" when there is none (or its object was
    // destroyed).
    static CVManager* GetManager();
    // The instance when one is alive, without making one.
    static CVManager* Find();

    // Plays once over whatever plays already.
    void PlayVoice(const platform::AudioClipPtr& clip);
    // The voice source, which voice profiles play on.
    platform::SoundSource* GetAudioSource() const;
    // Clamped to 0..1.
    void SetVolume(float volume);
    float getSFXVolume() const;

protected:
    void WhenEnabled() override;
};
