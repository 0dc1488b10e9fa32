/*
 * Drives the beat panel inside a small offline battle built from real arena, referee and fighter
 * components, with a probe listening for the power syncs. The fixture puts the song at a chosen
 * sample with PlayAt, and the tests then press through Hit, through scripted buttons, or let
 * frames pass. Tests that step no frame leave Update out, so IsHit stays as the last press or the
 * test left it; tests that do step let Update close cycles and read the slider.
 */
#include "game/fighters/ui/Clicker.h"

#include <gtest/gtest.h>

#include "game/arena/ArenaMain.h"
#include "game/arena/ArenaReferee.h"
#include "game/arena/SongActivePanel.h"
#include "game/fighters/ActionActor.h"
#include "game/realtime/ArenaPlayerNetwork.h"
#include "platform/engine/Input.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/VirtualInput.h"
#include "platform/multiplayer/MultiplayerClient.h"
#include "platform/multiplayer/SyncedView.h"
#include "platform/testing/TestEngine.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/DragSlider.h"
#include "platform/ui/AtlasImage.h"
#include "platform/ui/TextureImage.h"

namespace {

using platform::net::MultiplayerClient;
using platform::net::RemoteCall;

// Hears the power syncs the panel sends through the battle's channel.
class SyncProbe : public platform::Component {
public:
    // Powers in order of arrival; a call whose arguments do not read as two integers leaves no
    // entry.
    std::vector<int> synced;
    static void DeclareOperations(platform::OperationTable& ops) {
        ops.Add("Arena_SyncSingPower", &SyncProbe::Arena_SyncSingPower);
    }
    void Arena_SyncSingPower(const RemoteCall& call) {
        int32_t team = 0, power = 0;
        if (call.Read(team, power)) synced.push_back(power);
    }
};

class BeatPanel : public ::testing::Test {
protected:
    BeatPanel() {
        auto& client = MultiplayerClient::Get();
        // Offline mode lets the room exist without a server; the step that follows the creation
        // gives the client its turn before InRoom is tested.
        EXPECT_TRUE(client.SetOfflineMode(true));
        client.CreateRoom("Solo", {}, nullptr);
        engine->Step();
        EXPECT_TRUE(client.InRoom());
        client.SetLocalPlayerProperties(platform::Json{{"Team", 1}, {"Class", 4}});

        auto* battle = platform::CreateObject("Arena");
        auto* view = battle->AddComponent<platform::net::SyncedView>();
        view->SetCallSenders(platform::net::RpcSenders::AnyMember);
        arena = battle->AddComponent<ArenaMain>();
        referee = battle->AddComponent<ArenaReferee>();
        probe = battle->AddComponent<SyncProbe>();
        view->SetViewID(1);
        referee->GameState = ArenaGameState::GameStart;

        // The singer, registered under the local player's name with full gauges.
        auto* singer = platform::CreateObject("User" + std::to_string(client.LocalPlayer().ActorNumber()));
        fighter = singer->AddComponent<ActionActor>();
        auto* net = singer->AddComponent<ArenaPlayerNetwork>();
        net->actorStatus = {{"Alpha", 100}, {"Beta", 100}, {"Gamma", 100}};
        referee->RegisterActor(singer->Name(), net);
        status = &net->actorStatus;

        panel = platform::CreateObject("MusicGame");
        clicker = panel->AddComponent<Clicker>();
        auto label = [&](const char* name) {
            return platform::CreateObject(name, panel)
                ->AddComponent<platform::TextLabel>()
                ->HandleOf<platform::TextLabel>();
        };
        clicker->Samples = label("Samples");
        clicker->DebugInfo = label("DebugInfo");
        clicker->AlphaInfo = label("AlphaInfo");
        clicker->BetaInfo = label("BetaInfo");
        clicker->GammaInfo = label("GammaInfo");
        clicker->PowerBar = platform::CreateObject("PowerBar", panel)
                                ->AddComponent<platform::AtlasImage>()
                                ->HandleOf<platform::AtlasImage>();
        auto ring = [&](const char* name) {
            return platform::CreateObject(name, panel)
                ->AddComponent<platform::TextureImage>()
                ->HandleOf<platform::TextureImage>();
        };
        clicker->Outsider = ring("Outsider");
        // Has to be set before the step at the end, because Start clones this ring into InnerLast.
        clicker->Inner = ring("Inner");
        // BetaFX and GammaFX stay empty; Restart skips a handle that leads to no object, so Beta
        // and Gamma presses still work.
        clicker->AlphaFX = platform::CreateObject("AlphaFX", panel)->GetHandle();
        auto* bgm = panel->AddComponent<platform::SoundSource>();
        bgm->SetPlayWhenWoken(false);
        clicker->BGM = bgm->HandleOf<platform::SoundSource>();
        auto* tap = platform::CreateObject("Tap", panel)->AddComponent<platform::SoundSource>();
        tap->SetPlayWhenWoken(false);
        tap->SetClip(std::make_shared<platform::AudioClip>(platform::AudioClip{"tap", 0.1f}));
        clicker->Miss = tap->HandleOf<platform::SoundSource>();
        auto* slider = platform::CreateObject("Latancy", panel)->AddComponent<platform::DragSlider>();
        // The middle of the slider is an offset of 0; Update writes this value into Offset
        // whenever a frame is stepped.
        slider->SetValue(0.5f);
        clicker->Latancy = slider->HandleOf<platform::DragSlider>();
        // At 44100 Hz this makes a beat 22050 samples or half a second, so a judged cycle lasts
        // one second.
        clicker->BPM = 120;
        arena->MusicGameMain = clicker->HandleOf<Clicker>();
        engine->Step();
    }
    // The song plays from the sample position, held there for presses.
    void PlayAt(int samples) {
        platform::SoundSource* bgm = clicker->BGM.Get();
        if (!bgm->Clip()) bgm->SetClip(song);
        if (!bgm->IsPlaying()) bgm->Play();
        bgm->SetTimeSamples(samples);
    }
    std::string Shown() { return clicker->Samples->Text(); }
    int Taps() {
        int taps = 0;
        for (const auto& play : platform::AudioSystem::Of(*engine).PlayLog())
            taps += play.clipName == "tap";
        return taps;
    }

    // Declared first of the fixture's data, so it exists before the constructor body creates
    // objects and outlives the clip pointer held below.
    platform::testing::TestEngine engine;
    platform::AudioClipPtr song = std::make_shared<platform::AudioClip>(platform::AudioClip{"song", 30});
    ArenaMain* arena = nullptr;
    ArenaReferee* referee = nullptr;
    SyncProbe* probe = nullptr;
    ActionActor* fighter = nullptr;
    platform::net::IntTable* status = nullptr;
    platform::SceneObject* panel = nullptr;
    Clicker* clicker = nullptr;
};

// The cases sit on the edges of the windows: 20287 is 1763 samples early and still Perfect, 20286
// is 1764 early and Great, while 3969 and 6615 after the beat have already left Great and Good. At
// 44100 both neighbours are 22050 away, and a tie does not count as late.
TEST_F(BeatPanel, PressesAreJudgedByTheirDistanceToTheOddBeat) {
    struct Case {
        int samples, offset;
        Clicker::Grade grade;
        bool late;
    };
    // 120 beats a minute: a beat is 22050 samples, the judged beats fall at 22050, 66150, …
    for (Case c : std::vector<Case>{{22050, 0, Clicker::Perfect, true},
                                    {17640, 0, Clicker::Good, false},
                                    {26460, 0, Clicker::Good, true},
                                    {20287, 0, Clicker::Perfect, false},
                                    {20286, 0, Clicker::Great, false},
                                    {22050 + 3969, 0, Clicker::Good, true},
                                    {22050 + 6615, 0, Clicker::Bad, true},
                                    {44100, 0, Clicker::Bad, false},
                                    {27050, -5000, Clicker::Perfect, true},
                                    {1000, -5000, Clicker::Bad, true}}) {
        // Holds for the whole case because no frame is stepped; Update would replace it with the
        // slider's value.
        clicker->Offset = c.offset;
        Clicker::Timing t;
        ASSERT_TRUE(clicker->Time(c.samples, false, t));
        EXPECT_EQ(clicker->GradeOf(t.m), c.grade) << c.samples << " " << c.offset;
        EXPECT_EQ(t.late(), c.late) << c.samples << " " << c.offset;
    }
    // Before the song's start the judged beat before the present is beat -1.
    clicker->Offset = -5000;
    Clicker::Timing t;
    ASSERT_TRUE(clicker->Time(1000, false, t));
    // Position -4000 less beat -1 at -22050 leaves 18050 samples.
    EXPECT_EQ(t.d, 1000 - 5000 + 22050);
}

// No frame passes here, so nothing but the test itself clears IsHit.
TEST_F(BeatPanel, EarlyPressesSyncThePowerLatePressesDoNotAndASecondPressInACycleIsIgnored) {
    PlayAt(17640);  // 100 ms before the first judged beat
    clicker->Hit("Alpha");
    EXPECT_EQ(Shown(), "Good");
    EXPECT_GT(referee->SingPower, 0);
    const int power = static_cast<int>(referee->SingPower);
    EXPECT_EQ(clicker->DebugInfo->Text(), std::to_string(power) + "%");
    // One entry equal to the power after the press shows that the sync goes out once, and after
    // the referee has counted the press.
    EXPECT_EQ(probe->synced, std::vector<int>{power});
    EXPECT_EQ((*status)["Alpha"], 95) << "5 % of the gauge spent";
    EXPECT_EQ(Taps(), 1);
    EXPECT_FLOAT_EQ(clicker->Miss->Pitch(), 1.77f);

    // A perfect position, so the unchanged label, power and tap count can come from IsHit alone.
    PlayAt(22050);
    clicker->Hit("Beta");
    EXPECT_EQ(Shown(), "Good") << "ignored: one press per cycle";
    EXPECT_EQ(referee->SingPower, power);
    EXPECT_EQ(Taps(), 1);

    clicker->IsHit = false;  // as the next even beat would
    PlayAt(22050);
    clicker->Hit("Beta");
    EXPECT_EQ(Shown(), "Perfect!");
    EXPECT_EQ(probe->synced.size(), 1u) << "a late press sends no sync";

    clicker->IsHit = false;
    PlayAt(26460);
    clicker->Hit("Gamma");
    EXPECT_EQ(Shown(), "Good!");
    EXPECT_EQ(probe->synced.size(), 1u);
}

TEST_F(BeatPanel, ACycleWithoutAPressEndsInMissAndABadPressCountsAsAPress) {
    referee->GameState = ArenaGameState::GameStart;
    PlayAt(0);
    // The song runs on from 0 to about sample 48500; beat 2 begins at 44100, far outside the
    // windows around beats 1 and 3, and no press has set IsHit.
    engine->StepSeconds(1.1);  // past the even beat at one second
    EXPECT_EQ(Shown(), "Miss");
    EXPECT_FALSE(clicker->IsHit);

    clicker->Samples->SetText("");
    PlayAt(44100 + 11025);  // a quarter into the next cycle: outside every window
    clicker->Hit("Alpha");
    EXPECT_EQ(Shown(), "Bad");
    EXPECT_EQ(referee->SingPower, 0) << "a Bad press reports nothing";
    // From 55125 the song passes beat 3 at 66150 and reaches beat 4 at 88200, where Update finds
    // IsHit set, clears it and leaves the label alone.
    engine->StepSeconds(0.8);  // past the even beat at two seconds
    EXPECT_EQ(Shown(), "Bad");
    EXPECT_FALSE(clicker->IsHit) << "cleared for the next cycle";
}

TEST_F(BeatPanel, OneButtonPerFrameInTheOrderAlphaBetaGammaCast) {
    PlayAt(17640);
    // The order of these calls does not matter; the else-if chain in Update decides, and here
    // Alpha wins.
    platform::VirtualInput::SetButtonDown("CB_Beta");
    platform::VirtualInput::SetButtonDown("CB_Alpha");
    platform::VirtualInput::SetButtonDown("CB_CastSing");
    engine->Step();
    EXPECT_TRUE(clicker->IsHit);
    EXPECT_EQ((*status)["Alpha"], 95);
    EXPECT_EQ((*status)["Beta"], 100);
    EXPECT_TRUE(panel->ActiveSelf()) << "the cast waits for a frame of its own";

    // Outside GameStart the buttons do nothing, but the latency still follows the slider.
    referee->GameState = ArenaGameState::Ready;
    clicker->IsHit = false;
    // Q goes down in these frames and would count as an Alpha press in GameStart; the offset
    // follows because Update reads the slider before it looks at the state.
    for (auto [value, offset] : std::vector<std::pair<float, int>>{{0.5f, 0}, {0, -5000}, {1, 5000}}) {
        clicker->Latancy->SetValue(value);
        platform::Input::Script().PressKey(platform::KeyId::Q);
        engine->Step();
        platform::Input::Script().ReleaseKey(platform::KeyId::Q);
        EXPECT_EQ(clicker->Offset, offset) << value;
    }
    EXPECT_FALSE(clicker->IsHit);
}

TEST_F(BeatPanel, TheBarIsFullFromAThousandAndTheCastOpensTheCastPanel) {
    auto* cast = platform::CreateObject("SongActivePanel")->AddComponent<SongActivePanel>();
    cast->Label = platform::CreateObject("Label", &cast->Object())
                      ->AddComponent<platform::TextLabel>()
                      ->HandleOf<platform::TextLabel>();
    // Hidden at first, so its being active later proves that the cast opened it.
    cast->Object().SetActive(false);
    clicker->SongActivePanel = cast->HandleOf<SongActivePanel>();

    // More than 1000, so the fill passed to the bar exceeds 1 and the bar is expected to stop at
    // full.
    referee->SingPower = 1200;
    PlayAt(17640);
    clicker->Hit("Gamma");
    EXPECT_FLOAT_EQ(clicker->PowerBar->FillAmount(), 1);
    EXPECT_GT(referee->SingPower, 1200);

    clicker->CB_CastSingSkill();
    // The cast goes through the fighter and closes the beat panel; the power it takes over is the
    // referee's, cut to a whole number.
    EXPECT_FALSE(panel->ActiveSelf());
    EXPECT_EQ(fighter->Sing_Power, static_cast<int>(referee->SingPower));
    EXPECT_TRUE(cast->Object().ActiveSelf());
    engine->StepSeconds(0.6);
    EXPECT_EQ(cast->Label->Text(), std::to_string(static_cast<int>(referee->SingPower)) + "%");
}

TEST_F(BeatPanel, StartCopiesTheInnerRingAndResetClearsTheLabelsAndTheBar) {
    platform::TextureImage* last = clicker->InnerLast.Get();
    ASSERT_NE(last, nullptr);
    EXPECT_NE(last, clicker->Inner.Get());
    EXPECT_EQ(last->Object().Parent(), panel);
    EXPECT_EQ(last->GetColor(), (platform::Color{1, 0.5f, 0.5f, 0.01f}));

    PlayAt(17640);
    clicker->Hit("Alpha");
    // Guards the test: without a change here, the 0% after Reset would prove nothing.
    ASSERT_NE(clicker->DebugInfo->Text(), "0%");
    (*status)["Beta"] = 42;
    clicker->Reset();
    EXPECT_EQ(clicker->DebugInfo->Text(), "0%");
    EXPECT_EQ(clicker->PowerBar->FillAmount(), 0);
    EXPECT_EQ(Shown(), "");
    EXPECT_EQ(clicker->BetaInfo->Text(), "42%");
    EXPECT_TRUE(clicker->IsHit) << "the cycle state carries over";
}

// With BPM 0 Time returns false, so a press is refused with a warning before it can set IsHit, and
// Update stops before the cycle check.
TEST_F(BeatPanel, ASongWithoutAPositiveTempoJudgesNothing) {
    clicker->BPM = 0;
    PlayAt(22050);
    clicker->Hit("Alpha");
    EXPECT_FALSE(clicker->IsHit);
    EXPECT_EQ(referee->SingPower, 0);
    EXPECT_TRUE(engine.Log().AnyContains("no beat at 0"));
    engine->StepSeconds(2);
    EXPECT_EQ(Shown(), "") << "no timing, no miss";
}

}  // namespace
