/*
 * Plays interface sounds through the one SoundSource beside this component. GetInstance finds or
 * builds the object; playing by path goes through the clip cache and ends in the overload that
 * takes a clip. The source's own volume is the only store of the effect volume.
 */
#include "game/services/SystemSFX.h"

#include "game/data/player/ClientData.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"

namespace {
// The class-wide `ins`, kept per engine.
struct SystemSFXSlot {
    platform::Handle<SystemSFX> ins;
};
}  // namespace

SystemSFX* SystemSFX::GetInstance() {
    auto& slot = platform::Engine::Require().Single<SystemSFXSlot>();
    // The handle can still lead to an object already marked destroyed, so both are checked.
    if (SystemSFX* sfx = slot.ins.Get(); sfx && !sfx->Object().IsDestroyed()) return sfx;
    platform::SceneObject* object = platform::CreateObject("SystemSFX Manager");
    // The source must come first: enabling SystemSFX writes the settings volume to it, and without
    // a source that write is skipped.
    object->AddComponent<platform::SoundSource>();
    auto* sfx = object->AddComponent<SystemSFX>();
    slot.ins = sfx->HandleOf<SystemSFX>();
    return sfx;
}

void SystemSFX::Play(const std::string& clipName) {
    auto it = AudioClips.find(clipName);
    if (it == AudioClips.end()) {
        platform::Engine& engine = Object().Manager().GetEngine();
        // A null result is stored as well, so a missing path is looked up only once.
        it = AudioClips.emplace(clipName, platform::Resources::Of(engine).Load<platform::AudioClip>(clipName))
                 .first;
    }
    Play(it->second);
}

void SystemSFX::Play(const platform::AudioClipPtr& clip) {
    platform::SoundSource* source = Source();
    if (!clip || !source) return;
    source->PlayOneShot(clip);
}

void SystemSFX::Play(platform::SoundSource* audioSource, const platform::AudioClipPtr& clip) {
    if (!audioSource || !clip) return;
    audioSource->SetVolume(getSFXVolume());
    audioSource->PlayOneShot(clip);
}

void SystemSFX::setSFXVolume(float volume, float /*duration*/) {
    if (platform::SoundSource* source = Source()) source->SetVolume(volume);
}

float SystemSFX::getSFXVolume() const {
    platform::SoundSource* source = Source();
    return source ? source->Volume() : 0;
}

platform::SoundSource* SystemSFX::Source() const {
    return GetComponent<platform::SoundSource>();
}

void SystemSFX::WhenEnabled() {
    // The setting is in percent: 40 becomes 0.4.
    setSFXVolume(static_cast<float>(ClientData::instance().SystemSetting().Volumn_System) / 100.0f, 0);
}
