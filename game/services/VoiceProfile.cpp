/*
 * Draws a random number to choose a clip and plays it as a one-shot on a source that is looked up
 * once and then kept. Each play call ends in PlayClip, which finds the source itself, so a profile
 * can speak before Start has run.
 */
#include "game/services/VoiceProfile.h"

#include "game/services/CVManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"

void VoiceProfile::PlayNormal() {
    int pick = Object().Manager().GetEngine().Random().Range(0, 3);
    PlayClip(pick == 0 ? Normal1 : pick == 1 ? Normal2 : Normal3);
}

void VoiceProfile::Start() {
    EnsureSource();
}

void VoiceProfile::PlayEither(const platform::AudioClipPtr& first, const platform::AudioClipPtr& second) {
    int pick = Object().Manager().GetEngine().Random().Range(0, 2);
    PlayClip(pick == 0 ? second : first);
}

void VoiceProfile::PlayClip(const platform::AudioClipPtr& clip) {
    EnsureSource();
    platform::SoundSource* source = AS.Get();
    if (!source) return;
    // The source may be shared, so a pitch left on it by other code is reset before the clip
    // starts.
    source->SetPitch(1);
    if (clip) source->PlayOneShot(clip);
}

void VoiceProfile::EnsureSource() {
    if (AS) return;
    if (CVManager* manager = CVManager::Find(); manager && manager->GetAudioSource()) {
        AS = manager->GetAudioSource()->HandleOf<platform::SoundSource>();
    } else {
        AS = Object().AddComponent<platform::SoundSource>()->HandleOf<platform::SoundSource>();
    }
}
