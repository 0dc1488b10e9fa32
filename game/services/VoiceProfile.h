#pragma once
// One character's voice: clips set in its voice template, most in variant pairs picked at random, played
// on the shared voice source (or a source of its own when there is no voice channel).
#include "platform/engine/Audio.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"

class VoiceProfile : public platform::Component {
public:
    platform::AudioClipPtr Attack1, Attack2;
    platform::AudioClipPtr Avatar1, Avatar2;
    platform::AudioClipPtr Awaken1, Awaken2;
    platform::AudioClipPtr Wound1, Wound2;
    platform::AudioClipPtr Dodge1, Dodge2;
    platform::AudioClipPtr Equip1, Equip2;
    platform::AudioClipPtr Failed1, Failed2;
    platform::AudioClipPtr Guard1, Guard2;
    platform::AudioClipPtr LimitAtk;
    platform::AudioClipPtr LimitSup;
    platform::AudioClipPtr Lose1, Lose2;
    platform::AudioClipPtr Normal1, Normal2, Normal3;
    platform::AudioClipPtr PowerUp1, PowerUp2;
    platform::AudioClipPtr Quest1, Quest2;
    platform::AudioClipPtr Select1, Select2;
    platform::AudioClipPtr Success1, Success2;
    platform::AudioClipPtr Switch1, Switch2;
    platform::AudioClipPtr Win1, Win2;
    // The source it plays on; chosen when the profile starts.
    platform::Handle<platform::SoundSource> AS;
    static constexpr auto CopyMembers() { return platform::CopyRemapped(&VoiceProfile::AS); }

    void PlayAttack() { PlayEither(Attack1, Attack2); }
    void PlayAvatar() { PlayEither(Avatar1, Avatar2); }
    void PlayAwaken() { PlayEither(Awaken1, Awaken2); }
    void PlayWound() { PlayEither(Wound1, Wound2); }
    void PlayDodge() { PlayEither(Dodge1, Dodge2); }
    void PlayEquip() { PlayEither(Equip1, Equip2); }
    void PlayFailed() { PlayEither(Failed1, Failed2); }
    void PlayGuard() { PlayEither(Guard1, Guard2); }
    void PlayLose() { PlayEither(Lose1, Lose2); }
    void PlayPowerUp() { PlayEither(PowerUp1, PowerUp2); }
    void PlayQuest() { PlayEither(Quest1, Quest2); }
    void PlaySelect() { PlayEither(Select1, Select2); }
    void PlaySuccess() { PlayEither(Success1, Success2); }
    void PlaySwitch() { PlayEither(Switch1, Switch2); }
    void PlayWin() { PlayEither(Win1, Win2); }
    void PlayNormal();
    void PlayLimitAttack() { PlayClip(LimitAtk); }
    void PlayLimitSupport() { PlayClip(LimitSup); }

protected:
    void Start() override;

private:
    // A draw of 0 plays the second clip, 1 the first.
    void PlayEither(const platform::AudioClipPtr& first, const platform::AudioClipPtr& second);
    void PlayClip(const platform::AudioClipPtr& clip);
    // The voice manager's source, or else a source added to this object.
    void EnsureSource();
};
