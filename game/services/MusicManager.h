#pragma once
// The music channel's facade: one object "Music Manager" with a looping source that ignores the
// listener's master volume, driven by its MusicPlayer. Held per engine, made on first use.
#include <string>

#include "game/services/MusicPlayer.h"
#include "platform/engine/Audio.h"
#include "platform/engine/SceneObject.h"

class MusicManager {
public:
    MusicManager() = delete;

    // The music object (`me`), made when absent or destroyed.
    static platform::SceneObject* getMusicEmitter();
    // Its player (`mp`), taken from the object or added to it when absent.
    static MusicPlayer* getMusicPlayer();

    static void play(const platform::AudioClipPtr& clip, float fadeOut, float fadeIn);
    // A built-in resource path; a missing one is logged and changes nothing.
    static void play(const std::string& name, float fadeOut, float fadeIn);
    static void setLoop(bool t);
    static void pause();
    // Starts the source when it does not play: a paused track resumes, a stopped one starts over.
    static void unpause();
    static void stop(float fadeOut);
    static void setVolume(float volume, float duration);

private:
    static platform::SoundSource* Source();
};
