/*
 * Judges presses against the song's playing position and draws the rings, labels and power bar
 * that go with it. Both the per-frame update and a press turn the source's sample position into a
 * beat index and two distances through Time, then grade the smaller one with GradeOf. They share
 * IsHit, which a press sets and Update clears when a cycle closes, so a second press in between is
 * dropped. The power lives with the referee: a press reports its grade first, then reads the power
 * back for the label, the bar and the sync.
 */
#include "game/fighters/ui/Clicker.h"

#include <algorithm>

#include "game/arena/ArenaMain.h"
#include "game/arena/ArenaReferee.h"
#include "game/arena/SongActivePanel.h"
#include "game/fighters/ActionActor.h"
#include "game/realtime/ArenaNetwork.h"
#include "game/services/fx/FXLayer.h"
#include "platform/core/Log.h"
#include "platform/engine/Input.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/VirtualInput.h"
#include "platform/multiplayer/MultiplayerClient.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/DragSlider.h"
#include "platform/ui/AtlasImage.h"
#include "platform/ui/TextureImage.h"

namespace {

const platform::Color kPerfectColor{0, 0, 1, 1};
const platform::Color kGreatColor{1, 0.92f, 0.016f, 1};
const platform::Color kOutsideColor{1, 0, 0, 1};

std::string LocalFighterName() {
    return "User" + std::to_string(platform::net::MultiplayerClient::Get().LocalPlayer().ActorNumber());
}

void Restart(platform::SceneObject* object) {
    if (!object) return;
    // Activating an object that is already active changes nothing, so it goes off first; effects
    // that start on activation then run again.
    object->SetActive(false);
    object->SetActive(true);
}

void SetText(const platform::Handle<platform::TextLabel>& label, std::string text) {
    if (platform::TextLabel* l = label.Get()) l->SetText(std::move(text));
}

// Scale 0.1 + 0.9 × G on every axis.
void Grow(platform::TextureImage& ring, float G) {
    float s = 0.1f + 0.9f * G;
    ring.GetTransform().SetLocalScale({s, s, s});
}

}  // namespace

bool Clicker::Time(int P, bool raiseNegative, Timing& out) const {
    const float SR = static_cast<float>(SampleRate);
    // A song without a positive tempo, or one too fast for a whole sample per beat, cannot be judged.
    if (BPM <= 0 || SampleRate <= 0) return false;
    const int B = static_cast<int>(SR * 60 / BPM);
    // A tempo above 60 × SampleRate truncates to zero here, and Update and Hit divide by 2 * B.
    if (B <= 0) return false;
    float seconds = static_cast<float>(P + Offset) / SR;
    if (raiseNegative && seconds < 0) seconds = 0;
    out.g = static_cast<int>(seconds * (BPM / 60));
    // The odd beat at or before now: beats 1 and 2 give 1, beat 0 gives -1. At 120 beats a minute
    // and sample 17640, B is 22050 and a is -1, so d is 39690, e is 4410 and m is 4410, which is
    // 100 ms.
    const int a = out.g % 2 == 1 ? out.g : out.g - 1;
    out.B = B;
    out.d = P + Offset - a * B;
    out.e = (a + 2) * B - P - Offset;
    out.m = std::min(out.d, out.e);
    return true;
}

Clicker::Grade Clicker::GradeOf(int m) const {
    // 40, 90 and 150 ms in whole hundredths, so the edges fall on exact samples (1764, 3969, 6615).
    const long long scaled = 100LL * m;
    // The strict comparison puts an edge into the lower grade: 1764 samples at 44100 Hz is already
    // Great.
    if (scaled < 4LL * SampleRate) return Perfect;
    if (scaled < 9LL * SampleRate) return Great;
    if (scaled < 15LL * SampleRate) return Good;
    return Bad;
}

// Makes a second ring that keeps the place of the last press while the original goes on growing;
// Hit redraws it through InnerLast.
void Clicker::Start() {
    platform::TextureImage* inner = Inner.Get();
    if (!inner) return;
    platform::SceneObject& original = inner->Object();
    platform::SceneObject* copy = original.Manager().CloneObject(original, original.Parent());
    if (!copy) return;
    copy->GetTransform().SetLocalScale(original.GetTransform().LocalScale());
    copy->GetTransform().SetPosition(original.GetTransform().Position());
    if (auto* ring = copy->GetComponent<platform::TextureImage>()) {
        ring->SetColor({1, 0.5f, 0.5f, 0.01f});
        InnerLast = ring->HandleOf<platform::TextureImage>();
    }
}

void Clicker::Update() {
    // Runs before the game-state check, so the latency can be set outside a running game: 0.5 on
    // the slider gives 0, 0 gives -5000, 1 gives 5000.
    if (platform::DragSlider* slider = Latancy.Get()) Offset = static_cast<int>(slider->Value() * 10000 - 5000);
    ArenaReferee* referee = ArenaReferee::Instance();
    if (!referee || referee->GameState != ArenaGameState::GameStart) return;

    using platform::Input;
    using platform::VirtualInput;
    if (VirtualInput::GetButtonDown("CB_Alpha") || Input::GetButtonDown("Q"))
        Hit("Alpha");
    else if (VirtualInput::GetButtonDown("CB_Beta") || Input::GetButtonDown("W"))
        Hit("Beta");
    else if (VirtualInput::GetButtonDown("CB_Gamma") || Input::GetButtonDown("E"))
        Hit("Gamma");
    else if (VirtualInput::GetButtonDown("CB_CastSing") || Input::GetButtonDown("R"))
        CB_CastSingSkill();

    platform::SoundSource* source = BGM.Get();
    // A cast handled just above may have closed the panel, hence the check that it is still
    // active.
    if (!source || !source->IsPlaying() || !Object().ActiveInHierarchy()) return;
    Timing t;
    if (!Time(source->TimeSamples(), true, t)) return;
    const Grade window = GradeOf(t.m);
    if (platform::TextLabel* label = Samples.Get())
        label->SetColor(window == Perfect ? kPerfectColor
                        : window == Great ? kGreatColor
                        : window == Good  ? platform::Color::White()
                                          : kOutsideColor);
    // A cycle closes on the first frame of a new beat that lies outside the windows, normally an
    // even one, since the odd beat is itself the centre of the Perfect window. The second
    // condition catches a song that started over, whose index falls from 11 or more back to 0.
    if (window == Bad && (lastGrid < t.g || (t.g == 0 && lastGrid >= 11))) {
        if (t.g % 2 == 0 && !IsHit) {
            SetText(Samples, "Miss");
            if (platform::TextureImage* ring = Outsider.Get()) Restart(&ring->Object());
        }
        IsHit = false;
    }
    if (platform::TextureImage* ring = Inner.Get()) {
        float G = static_cast<float>(t.d) / static_cast<float>(2 * t.B);
        Grow(*ring, G);
        ring->SetAlpha(G);
    }
    lastGrid = t.g;
    RefreshInfo();
    SetText(DebugInfo, std::to_string(static_cast<int>(referee->SingPower)) + "%");
}

void Clicker::Hit(const std::string& typeName) {
    platform::SoundSource* source = BGM.Get();
    if (!source || !source->IsPlaying() || IsHit) return;
    Timing t;
    // Refused before IsHit is set, so the press does not use up the cycle.
    if (!Time(source->TimeSamples(), false, t)) {
        platform::Log::Warning("Beat panel: no beat at " + std::to_string(BPM) +
                               " beats per minute; press ignored");
        return;
    }
    FXLayer::EnableMotionBlur(0.75f);
    const platform::Handle<platform::SceneObject>& fx = typeName == "Alpha"  ? AlphaFX
                                                        : typeName == "Beta" ? BetaFX
                                                                             : GammaFX;
    Restart(fx.Get());
    if (platform::TextureImage* ring = Outsider.Get()) Restart(&ring->Object());
    IsHit = true;

    // An even index means the press came before the odd beat in the middle of its cycle; the index
    // decides this, not late().
    const bool early = t.g % 2 == 0;
    const Grade grade = GradeOf(t.m);
    ArenaReferee* referee = ArenaReferee::Instance();
    // Has to precede the reading of SingPower below, which would otherwise miss this press.
    if (grade != Bad && referee) referee->SingHit(LocalFighterName(), typeName, grade);
    static constexpr const char* kTexts[] = {"Bad", "Good", "Great", "Perfect"};
    SetText(Samples, std::string(kTexts[grade]) + (t.late() ? "!" : ""));

    if (platform::TextureImage* ring = InnerLast.Get()) {
        float G = static_cast<float>(t.d) / static_cast<float>(2 * t.B);
        ring->SetAlpha(0.5f * G);
        Grow(*ring, G);
    }
    if (platform::SoundSource* tap = Miss.Get()) {
        tap->SetPitch(1.77f);
        tap->Play();
    }
    const int p = referee ? static_cast<int>(referee->SingPower) : 0;
    SetText(DebugInfo, std::to_string(p) + "%");
    if (platform::AtlasImage* bar = PowerBar.Get()) bar->SetFillAmount(static_cast<float>(p) / 1000);
    // Sent even for a Bad early press, which has added nothing to the power.
    if (early) {
        int32_t team = 0;
        platform::net::MultiplayerClient::Get().LocalPlayer().TryGetProperty("Team", team);
        if (ArenaMain* arena = ArenaMain::Instance()) arena->SyncSingPower(team, p);
    }
}

void Clicker::CB_CastSingSkill() {
    ArenaReferee* referee = ArenaReferee::Instance();
    ArenaNetwork* me = referee ? referee->Find(LocalFighterName()) : nullptr;
    ActionActor* fighter = me ? me->actionActorScript.Get() : nullptr;
    if (!fighter) return;
    fighter->CastSingSkill();
    // A found fighter implies a referee, so SingPower can be read without another test.
    if (::SongActivePanel* panel = SongActivePanel.Get()) panel->Open(referee->SingPower);
}

void Clicker::Reset() {
    SetText(DebugInfo, "0%");
    if (platform::AtlasImage* bar = PowerBar.Get()) bar->SetFillAmount(0);
    SetText(Samples, "");
    RefreshInfo();
}

void Clicker::RefreshInfo() {
    ArenaReferee* referee = ArenaReferee::Instance();
    ArenaNetwork* me = referee ? referee->Find(LocalFighterName()) : nullptr;
    auto show = [&](const platform::Handle<platform::TextLabel>& label, const char* key) {
        SetText(label, std::to_string(me ? me->Status(key) : 0) + "%");
    };
    show(AlphaInfo, "Alpha");
    show(BetaInfo, "Beta");
    show(GammaInfo, "Gamma");
}
