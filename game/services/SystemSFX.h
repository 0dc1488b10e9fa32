#pragma once
// The interface-sound channel: one source on a long-lived object, whose volume is the effect volume.
// Sounds are built-in resource paths ("SFX/se_click"); each path is loaded once and kept.
#include <map>
#include <string>

#include "platform/engine/Audio.h"
#include "platform/engine/Component.h"

class SystemSFX : public platform::Component {
public:
    // The engine's instance; made with its object "SystemSFX Manager" when there is none (or its object
    // was destroyed).
    static SystemSFX* GetInstance();

    // Clips by resource path, loaded on first play; a path without a resource is kept as none.
    std::map<std::string, platform::AudioClipPtr> AudioClips;

    // Plays once over whatever plays already; a path without a resource plays nothing.
    void Play(const std::string& clipName);
    void Play(const platform::AudioClipPtr& clip);
    // Plays on another source at the effect volume.
    void Play(platform::SoundSource* audioSource, const platform::AudioClipPtr& clip);

    // Clamped to 0..1 and applied at once; every caller passes a duration of 0.
    void setSFXVolume(float volume, float duration);
    float getSFXVolume() const;

    // The source every play uses; null only when it was removed from the object.
    platform::SoundSource* Source() const;

protected:
    void WhenEnabled() override;
};
