/*
 * Keeps one voice-playing component per engine and applies the player's voice volume to its sound
 * source. GetManager goes through Find first, so a new object is made only when no live one
 * exists. Volume and playback calls fetch the source on each use and tolerate its absence.
 */
#include "game/services/CVManager.h"

#include "game/data/player/ClientData.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"

namespace {
// The class-wide `ins`, kept per engine.
struct CVManagerSlot {
    platform::Handle<CVManager> ins;
};
}  // namespace

CVManager* CVManager::Find() {
    platform::Engine* engine = platform::Engine::Current();
    if (!engine) return nullptr;
    auto* slot = engine->Find<CVManagerSlot>();
    CVManager* manager = slot ? slot->ins.Get() : nullptr;
    // An object already marked destroyed counts as absent, so GetManager replaces it.
    return manager && !manager->Object().IsDestroyed() ? manager : nullptr;
}

CVManager* CVManager::GetManager() {
    if (CVManager* manager = Find()) return manager;
    platform::SceneObject* object = platform::CreateObject("CV Manager");
    // Added before the manager, because WhenEnabled looks the source up to configure it.
    object->AddComponent<platform::SoundSource>();
    auto* manager = object->AddComponent<CVManager>();
    platform::Engine::Require().Single<CVManagerSlot>().ins = manager->HandleOf<CVManager>();
    return manager;
}

void CVManager::PlayVoice(const platform::AudioClipPtr& clip) {
    platform::SoundSource* source = GetAudioSource();
    if (!clip || !source) return;
    source->PlayOneShot(clip);
}

platform::SoundSource* CVManager::GetAudioSource() const {
    return GetComponent<platform::SoundSource>();
}

void CVManager::SetVolume(float volume) {
    if (platform::SoundSource* source = GetAudioSource()) source->SetVolume(volume);
}

float CVManager::getSFXVolume() const {
    platform::SoundSource* source = GetAudioSource();
    return source ? source->Volume() : 0;
}

void CVManager::WhenEnabled() {
    if (platform::SoundSource* source = GetAudioSource()) source->SetIgnoreListenerVolume(true);
    // The setting is a percentage: 60 becomes a volume of 0.6.
    SetVolume(static_cast<float>(ClientData::instance().SystemSetting().Volumn_CV) / 100.0f);
}
