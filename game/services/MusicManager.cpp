/*
 * Finds or builds the music object of the running engine and passes requests on to the MusicPlayer
 * attached to it. Two handles kept with the engine remember the object and its player; they are
 * resolved again on each use, so a destroyed one reads as null and is replaced. Only the loop
 * setting goes to the source directly.
 */
#include "game/services/MusicManager.h"

#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"

namespace {
// The class-wide `me` and `mp`, kept per engine.
struct MusicManagerSlot {
    platform::Handle<platform::SceneObject> me;
    platform::Handle<MusicPlayer> mp;
};

MusicManagerSlot& Slot() {
    return platform::Engine::Require().Single<MusicManagerSlot>();
}
}  // namespace

platform::SceneObject* MusicManager::getMusicEmitter() {
    MusicManagerSlot& slot = Slot();
    if (platform::SceneObject* me = slot.me.Get()) return me;
    platform::SceneObject* object = platform::CreateObject("Music Manager");
    // The source goes on before the player: MusicPlayer's WhenWoken adds a source of its own when
    // it finds none, which would leave the object with two.
    auto* source = object->AddComponent<platform::SoundSource>();
    source->SetLoop(true);
    source->SetIgnoreListenerVolume(true);
    auto* player = object->AddComponent<MusicPlayer>();
    slot.me = object->GetHandle();
    slot.mp = player->HandleOf<MusicPlayer>();
    return object;
}

MusicPlayer* MusicManager::getMusicPlayer() {
    MusicManagerSlot& slot = Slot();
    if (MusicPlayer* mp = slot.mp.Get()) return mp;
    // This call may build a new object and fill slot.mp on the way, so the handle is read again
    // before a player is looked for.
    platform::SceneObject* me = getMusicEmitter();
    if (MusicPlayer* mp = slot.mp.Get()) return mp;  // made with a new object
    // Reached when the object outlived its player, for example after the component alone was
    // destroyed.
    MusicPlayer* player = me->GetComponent<MusicPlayer>();
    if (!player) player = me->AddComponent<MusicPlayer>();
    slot.mp = player->HandleOf<MusicPlayer>();
    return player;
}

void MusicManager::play(const platform::AudioClipPtr& clip, float fadeOut, float fadeIn) {
    getMusicPlayer()->playMusic(clip, fadeOut, fadeIn);
}

void MusicManager::play(const std::string& name, float fadeOut, float fadeIn) {
    platform::AudioClipPtr clip = platform::Resources::Current().Load<platform::AudioClip>(name);
    if (!clip) {
        platform::Log::Warning("Could not find music \"" + name + "\" in Resources folder.");
        return;
    }
    play(clip, fadeOut, fadeIn);
}

// The setting outlasts track changes, since the player swaps clips on the same source and leaves
// its loop flag alone.
void MusicManager::setLoop(bool t) {
    if (platform::SoundSource* source = Source()) source->SetLoop(t);
}

void MusicManager::pause() {
    getMusicPlayer()->pauseMusic();
}

void MusicManager::unpause() {
    getMusicPlayer()->unpauseMusic();
}

void MusicManager::stop(float fadeOut) {
    getMusicPlayer()->stopMusic(fadeOut);
}

void MusicManager::setVolume(float volume, float duration) {
    getMusicPlayer()->setMusicVolume(volume, duration);
}

platform::SoundSource* MusicManager::Source() {
    return getMusicEmitter()->GetComponent<platform::SoundSource>();
}
