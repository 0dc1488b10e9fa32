#pragma once
// The beat-timing game the local player plays while singing. The song plays in the panel's own source,
// cut into two-beat cycles; one press of "Alpha", "Beta" or "Gamma" per cycle is judged by its distance
// in samples to the odd beat in the cycle's middle ("Perfect", "Great", "Good", else "Bad"), reported to
// the referee, which turns it into singing power; a cycle without a press ends in "Miss". A fourth
// button casts the song. The latency slider shifts the judged beats by up to 5000 samples either way.
// `Latancy` keeps its historic spelling.
//
//   arena->MusicGameMain = clicker->HandleOf<Clicker>();   // opened by ActionActor::StartMusicGame
#include <string>

#include "game/arena/SongActivePanel.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/DragSlider.h"
#include "platform/ui/AtlasImage.h"
#include "platform/ui/TextureImage.h"

class Clicker : public platform::Component {
public:
    // One press's place against the judged beats, in samples.
    struct Timing {
        int g = 0;  // beat index
        int B = 0;  // samples per beat
        int d = 0;  // since the judged beat at or before now
        int e = 0;  // to the next judged beat
        int m = 0;  // the smaller of the two
        bool late() const { return d < e; }
    };
    enum Grade { Bad = 0, Good = 1, Great = 2, Perfect = 3 };

    platform::Handle<platform::SceneObject> AlphaFX, BetaFX, GammaFX;
    platform::Handle<::SongActivePanel> SongActivePanel;
    platform::Handle<platform::TextureImage> Outsider, Inner, InnerLast;
    platform::Handle<platform::SoundSource> BGM, Miss;
    float BPM = 105;
    int Offset = 0;
    platform::Handle<platform::TextLabel> Samples, DebugInfo;
    platform::Handle<platform::AtlasImage> PowerBar;
    platform::Handle<platform::TextLabel> AlphaInfo, BetaInfo, GammaInfo;
    platform::Handle<platform::DragSlider> Latancy;
    bool IsHit = false;
    int SampleRate = 44100;
    int lastGrid = 0;

    static constexpr auto CopyMembers() {
        return platform::CopyRemapped(&Clicker::AlphaFX, &Clicker::BetaFX, &Clicker::GammaFX,
                                      &Clicker::SongActivePanel, &Clicker::Outsider, &Clicker::Inner,
                                      &Clicker::InnerLast, &Clicker::BGM, &Clicker::Miss, &Clicker::Samples,
                                      &Clicker::DebugInfo, &Clicker::PowerBar, &Clicker::AlphaInfo,
                                      &Clicker::BetaInfo, &Clicker::GammaInfo, &Clicker::Latancy);
    }

    // Judges one press of "Alpha", "Beta" or "Gamma".
    void Hit(const std::string& typeName);
    // Casts the song with the referee's power and opens the cast-power panel.
    void CB_CastSingSkill();
    // Clears the labels and the bar for a new song.
    void Reset();

    // Where the playback position P (plus Offset) falls; false for a BPM that gives no whole beat.
    bool Time(int P, bool raiseNegative, Timing& out) const;
    Grade GradeOf(int m) const;

protected:
    void Start() override;
    void Update() override;

private:
    void RefreshInfo();
};
