/*
 * Runs the music channel frame by frame on a test engine and compares volume, clip and status with
 * values worked out separately. Commands go in through MusicManager; results are read back from
 * the source, the player's public fields and the audio play log. At normal time scale a frame is
 * 1/60 s, so a fade of n seconds spans 60n frames and has made half its change at the middle one.
 * Checks of a finished timed fade step at least one frame extra, because rounding can leave the
 * last frame just short of the end.
 */
#include "game/services/MusicManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "game/services/BuiltInResources.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/testing/TestEngine.h"
#include "platform/tween/Easing.h"

using namespace platform;
using platform::testing::TestEngine;
using PlayerStatus = MusicPlayer::MusicPlayerStatus;

namespace {

constexpr float kTolerance = 1e-5f;
constexpr double kFrame = 1.0 / 60.0;

class MusicTest : public ::testing::Test {
protected:
    // The members' initialisers have run before this body, so the engine and the clips declared
    // below already exist here.
    MusicTest() {
        RegisterBuiltInResources(*engine);
        Resources::Of(*engine).Register("BGM/lobby", lobby);
        Resources::Of(*engine).Register("BGM/battle", battle);
        Resources::Of(*engine).Register("BGM/story", story);
    }

    SoundSource* Source() { return MusicManager::getMusicEmitter()->GetComponent<SoundSource>(); }
    MusicPlayer* Player() { return MusicManager::getMusicPlayer(); }
    float Volume() { return Source()->Volume(); }
    std::string ClipName() { return Source()->Clip() ? Source()->Clip()->name : ""; }
    double Now() { return engine->GetTime().GameTime(); }
    const PlayLogRecords& PlayLog() { return AudioSystem::Of(*engine).PlayLog(); }
    // Counts starts since the log was last cleared, so after PlaySteady the steady track itself
    // counts as 0.
    int StartsOf(const std::string& clip) {
        return static_cast<int>(std::count_if(PlayLog().begin(), PlayLog().end(),
                                              [&](const PlayRecord& r) { return r.clipName == clip; }));
    }

    // The cubic ease-in-out from the tweening library: c × eased(t / d).
    static float Curve(double t, float c, float d) {
        // Uses the tweening library's easing and not MusicPlayer::CubicEaseInOut, so the expected
        // value does not come from the code under test.
        return c * EaseFactor(Ease::InOutCubic, static_cast<float>(t / d));
    }

    // A track playing steadily at the volume.
    void PlaySteady(const AudioClipPtr& clip, float volume) {
        // The volume is set first, while no fade runs, so it is the target when the zero-length
        // fade-in ends on the next update.
        MusicManager::setVolume(volume, 0);
        MusicManager::play(clip, 0, 0);
        engine->StepFrames(2);
        ASSERT_EQ(Player()->status, PlayerStatus::Playing);
        ASSERT_FLOAT_EQ(Volume(), volume);
        // Forgets the start made here, so that later counts and PlayLog().back() concern only what
        // the test does next.
        AudioSystem::Of(*engine).ClearPlayLog();
    }

    // Steps frames (at most maxFrames) until the clip starts; answers the game time of its start.
    double StepUntilStarts(const std::string& clip, int maxFrames) {
        // Stops at the first frame whose log holds the clip. A clip that is already logged steps
        // no frame at all.
        for (int i = 0; i < maxFrames && StartsOf(clip) == 0; ++i)
            engine->Step();
        // The logged time is the moment of the start itself, which is what the fade-in is measured
        // from.
        for (const PlayRecord& r : PlayLog())
            if (r.clipName == clip) return r.gameTime;
        ADD_FAILURE() << clip << " did not start";
        return Now();
    }

    TestEngine engine;
    AudioClipPtr lobby = std::make_shared<AudioClip>(AudioClip{"bgm_lobby", 60.0f});
    AudioClipPtr battle = std::make_shared<AudioClip>(AudioClip{"bgm_battle", 45.0f});
    AudioClipPtr story = std::make_shared<AudioClip>(AudioClip{"bgm_story", 80.0f});
};

}  // namespace

TEST_F(MusicTest, FromSilenceATrackStartsAtOnceAndFadesInAlongTheCubicCurve) {
    MusicManager::setVolume(0.8f, 0);
    const double start = Now();
    MusicManager::play("BGM/lobby", 2, 3);

    // No frame has been stepped yet: with nothing playing, the start happens inside the play call,
    // and the fade-out of 2 s is not used.
    ASSERT_EQ(PlayLog().size(), 1u);
    EXPECT_EQ(PlayLog()[0].clipName, "bgm_lobby");
    EXPECT_FALSE(PlayLog()[0].oneShot);
    EXPECT_FLOAT_EQ(PlayLog()[0].volume, 0);
    EXPECT_EQ(MusicManager::getMusicEmitter()->Name(), "Music Manager - bgm_lobby");
    EXPECT_EQ(Player()->status, PlayerStatus::FadingIn);
    EXPECT_TRUE(Source()->Loop());

    float highest = 0;
    // The three-second fade-in takes 180 frames. Frame 90 is 1.5 s in, where the curve gives half
    // of 0.8.
    for (int frame = 1; frame <= 180; ++frame) {
        engine->Step();
        highest = std::max(highest, Volume());
        if (frame == 90) {
            EXPECT_NEAR(Volume(), 0.4f, 1e-4);  // half-way, half the target
        }
        if (frame % 20 == 0) {
            EXPECT_NEAR(Volume(), Curve(Now() - start, 0.8f, 3), kTolerance) << frame;
        }
    }
    engine->Step();
    EXPECT_FLOAT_EQ(Volume(), 0.8f);
    // Checked without a tolerance, since the player caps each fade-in step at the target.
    EXPECT_LE(highest, 0.8f);
    EXPECT_EQ(Player()->status, PlayerStatus::Playing);
    EXPECT_TRUE(Source()->IsPlaying());

    // The music ignores the master listener volume.
    SoundListener::SetVolume(0.3f);
    EXPECT_FLOAT_EQ(Source()->EffectiveVolume(), 0.8f);
}

TEST_F(MusicTest, ASecondTrackWaitsForTheFirstToFadeOutAndStopThenFadesIn) {
    PlaySteady(lobby, 1);
    const double start = Now();
    MusicManager::play(battle, 2, 3);
    EXPECT_EQ(MusicManager::getMusicEmitter()->Name(), "Music Manager - bgm_battle");
    EXPECT_EQ(Player()->status, PlayerStatus::FadingOut);
    EXPECT_EQ(Player()->nextclip, battle);

    // 110 frames are about 1.83 s of the two-second fade-out, so the old clip must still be on the
    // source throughout.
    for (int frame = 1; frame <= 110; ++frame) {
        engine->Step();
        ASSERT_EQ(ClipName(), "bgm_lobby");
        if (frame % 10 == 0) {
            EXPECT_NEAR(Volume(), 1 - Curve(Now() - start, 1, 2), kTolerance) << frame;
        }
        // One second of two: half of the volume 1 is gone.
        if (frame == 60) {
            EXPECT_NEAR(Volume(), 0.5f, 1e-4);
        }
    }
    // The fade-out ends around frame 120, which is 10 frames from here; 15 leaves room for
    // rounding.
    const double switched = StepUntilStarts("bgm_battle", 15);
    EXPECT_GE(switched - start, 2 - 1e-4);
    // The switch is made by the first update at or after the end of the fade-out, so it can come
    // up to one frame late.
    EXPECT_LE(switched - start, 2 + kFrame + 1e-4);
    EXPECT_FLOAT_EQ(PlayLog().back().volume, 0);
    EXPECT_EQ(Player()->nextclip, nullptr);
    EXPECT_EQ(Player()->status, PlayerStatus::FadingIn);

    // 90 frames are 1.5 s of the three-second fade-in. The 91 that follow pass its end at frame
    // 180 by one.
    engine->StepFrames(90);
    EXPECT_NEAR(Volume(), 0.5f, 1e-4);
    EXPECT_NEAR(Volume(), Curve(Now() - switched, 1, 3), kTolerance);
    engine->StepFrames(91);
    EXPECT_FLOAT_EQ(Volume(), 1);
    EXPECT_EQ(Player()->status, PlayerStatus::Playing);
    EXPECT_EQ(StartsOf("bgm_battle"), 1);
}

TEST_F(MusicTest, APlayDuringAFadeOutReplacesTheWaitingTrackAndRestartsTheFadeOut) {
    PlaySteady(lobby, 1);
    MusicManager::play(battle, 2, 2);
    engine->StepFrames(60);
    EXPECT_NEAR(Volume(), 0.5f, 1e-4);

    const double second = Now();
    MusicManager::play(story, 4, 1);
    EXPECT_EQ(Player()->nextclip, story);
    // The volume jumps from 0.5 back to nearly 1, because a fade-out is computed from the target
    // volume and not from the level the source has reached.
    engine->Step();
    EXPECT_NEAR(Volume(), 1 - Curve(kFrame, 1, 4), kTolerance);  // from the target again
    // With the step above this makes 120 frames, two of the four seconds.
    engine->StepFrames(119);
    EXPECT_NEAR(Volume(), 0.5f, 1e-4);

    const double switched = StepUntilStarts("bgm_story", 125);
    EXPECT_NEAR(switched - second, 4, kFrame + 1e-4);
    // The second play overwrote nextclip before the first fade-out ended, so the battle track is
    // dropped without ever starting.
    EXPECT_EQ(StartsOf("bgm_battle"), 0);
    engine->StepFrames(30);
    EXPECT_NEAR(Volume(), 0.5f, 1e-4);  // its own one-second fade-in
}

TEST_F(MusicTest, AStopRightAfterAPlayStillStartsThatTrackOnceItsFadeOutEnds) {
    PlaySteady(lobby, 1);
    const double start = Now();
    MusicManager::play(battle, 2, 3);
    // The stop replaces the fade-out length and its start time but leaves nextclip and the fade-in
    // length as the play set them.
    MusicManager::stop(1);
    EXPECT_EQ(Player()->fadeOut, 1);
    engine->StepFrames(30);
    EXPECT_NEAR(Volume(), 0.5f, 1e-4);

    // 30 of the 60 fade-out frames are done, so the switch is due after about 30 more.
    const double switched = StepUntilStarts("bgm_battle", 40);
    EXPECT_NEAR(switched - start, 1, kFrame + 1e-4);
    engine->StepFrames(90);
    EXPECT_NEAR(Volume(), 0.5f, 1e-4);  // the play's three-second fade-in
}

TEST_F(MusicTest, AStopFadesOutAndAnUnpauseStartsTheTrackOverAtVolumeZero) {
    PlaySteady(lobby, 0.6f);
    engine->StepFrames(30);
    MusicManager::stop(1);
    // Half of the one-second fade-out: 0.6 has come down to 0.3.
    engine->StepFrames(30);
    EXPECT_NEAR(Volume(), 0.3f, 1e-4);
    // 62 frames in all, two past the end of the fade-out.
    engine->StepFrames(32);
    EXPECT_FALSE(Source()->IsPlaying());
    EXPECT_FLOAT_EQ(Volume(), 0);
    // Playing is also the resting status: it says that no fade runs, not that the source sounds.
    EXPECT_EQ(Player()->status, PlayerStatus::Playing);

    MusicManager::unpause();
    ASSERT_EQ(StartsOf("bgm_lobby"), 1);
    EXPECT_FLOAT_EQ(PlayLog().back().volume, 0);
    EXPECT_FLOAT_EQ(Source()->Time(), 0);
    engine->StepFrames(60);
    EXPECT_TRUE(Source()->IsPlaying());
    // An unpause begins no fade, so the source keeps the volume 0 that the fade-out left, even a
    // second later.
    EXPECT_FLOAT_EQ(Volume(), 0);
}

TEST_F(MusicTest, PauseHoldsTheTrackWhereItIsAndUnpauseResumesIt) {
    PlaySteady(lobby, 0.7f);
    engine->StepFrames(30);
    MusicManager::pause();
    const float held = Source()->Time();
    // 32 frames have run since the start, about 0.53 s of the track.
    EXPECT_GT(held, 0.4f);
    EXPECT_FALSE(Source()->IsPlaying());
    engine->StepFrames(60);
    EXPECT_FLOAT_EQ(Source()->Time(), held);

    MusicManager::unpause();
    EXPECT_TRUE(Source()->IsPlaying());
    engine->StepFrames(30);
    EXPECT_NEAR(Source()->Time(), held + 0.5f, 1e-3);
    MusicManager::unpause();  // playing already: nothing restarts
    EXPECT_NEAR(Source()->Time(), held + 0.5f, 1e-3);
    // A resume adds no play record, while starting a stopped track does, so the log tells the two
    // apart.
    EXPECT_EQ(StartsOf("bgm_lobby"), 0);
    EXPECT_FLOAT_EQ(Volume(), 0.7f);

    MusicManager::setLoop(false);
    EXPECT_FALSE(Source()->Loop());
}

TEST_F(MusicTest, ASmoothVolumeChangeFollowsTheCurveAndEndsExactlyOnItsTarget) {
    struct Case {
        float from, to, duration;
        int checkFrame;
        float atCheck;
    };
    // Each check frame is the middle of its change: 0.5 to 0.8 gives 0.65, 0.8 to 0.2 gives 0.5,
    // and 0.4 to 1.7, clamped to 1, gives 0.7.
    const Case cases[] = {
        {0.5f, 0.8f, 2, 60, 0.65f},
        {0.8f, 0.2f, 1, 30, 0.5f},
        {0.4f, 1.7f, 2, 60, 0.7f},  // the target is clamped first
    };
    PlaySteady(lobby, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        // Sets the starting level at once; this needs the status Playing, which PlaySteady and the
        // finished change of the round before provide.
        MusicManager::setVolume(c.from, 0);
        ASSERT_FLOAT_EQ(Volume(), c.from);
        const float target = std::min(c.to, 1.0f);
        const double start = Now();
        MusicManager::setVolume(c.to, c.duration);
        EXPECT_TRUE(Player()->smoothVolume);
        const int frames = static_cast<int>(c.duration * 60);
        for (int frame = 1; frame <= frames; ++frame) {
            engine->Step();
            // Curve gets the distance without its sign, and the factor of 1 or -1 turns it up or
            // down from the starting level.
            const float expected = c.from + (target > c.from ? 1 : -1) *
                                                Curve(Now() - start, std::abs(target - c.from), c.duration);
            ASSERT_NEAR(Volume(), expected, kTolerance) << frame;
            // Neither bound has a tolerance: a change must not leave the span between start and
            // target in any frame.
            ASSERT_GE(Volume(), std::min(c.from, target));
            ASSERT_LE(Volume(), std::max(c.from, target));
            if (frame == c.checkFrame) {
                EXPECT_NEAR(Volume(), c.atCheck, 1e-4);
            }
        }
        // The player clears smoothVolume only when the time is strictly past the end, so the last
        // curve frame may still leave it set.
        engine->StepFrames(2);
        EXPECT_FLOAT_EQ(Volume(), target);
        EXPECT_FALSE(Player()->smoothVolume);
    }
}

TEST_F(MusicTest, AnImmediateVolumeIsClampedAndAppliedWithoutAFrame) {
    PlaySteady(lobby, 1);
    struct Case {
        float given, kept;
    };
    for (Case c : {Case{0.25f, 0.25f}, Case{1.5f, 1}, Case{-0.5f, 0}, Case{0.6f, 0.6f}}) {
        MusicManager::setVolume(c.given, 0);
        EXPECT_FLOAT_EQ(Volume(), c.kept) << c.given;
        // The clamped value must also be stored as the target, since later fades are computed from
        // it.
        EXPECT_FLOAT_EQ(Player()->volume, c.kept) << c.given;
    }
}

TEST_F(MusicTest, AVolumeChangeDuringAFadeInBecomesTheFadesTarget) {
    for (float duration : {0.0f, 1.5f}) {
        SCOPED_TRACE(duration);
        // Brings the second round back to silence and a full target. The stop of length 0 takes
        // effect on the next update, so frames are needed before the new play finds the source
        // stopped.
        MusicManager::setVolume(1, 0);
        MusicManager::stop(0);
        engine->StepFrames(2);
        ASSERT_FALSE(Source()->IsPlaying());

        const double start = Now();
        MusicManager::play(lobby, 0, 2);
        // 30 of 120 frames, a quarter of the fade-in: the volume is 0.0625 with the target 1.
        engine->StepFrames(30);
        const float before = Volume();
        MusicManager::setVolume(0.2f, duration);
        EXPECT_FLOAT_EQ(Volume(), before);  // left to the fade
        engine->Step();
        // With a duration of 1.5 the call did set smoothVolume; the next update drops it because a
        // fade is running.
        EXPECT_FALSE(Player()->smoothVolume);
        // The whole curve is recomputed for the new target, so the volume falls from 0.0625 to
        // about 0.014 before it rises on to 0.2.
        EXPECT_NEAR(Volume(), Curve(Now() - start, 0.2f, 2), kTolerance);
        engine->StepFrames(100);
        EXPECT_FLOAT_EQ(Volume(), 0.2f);
        EXPECT_EQ(Player()->status, PlayerStatus::Playing);
    }
}

TEST_F(MusicTest, AMissingTrackIsLoggedAndLeavesTheMusicAlone) {
    PlaySteady(lobby, 0.6f);
    // An unknown name stops in MusicManager, whereas the empty clip further down gets as far as
    // the player and is turned away there.
    MusicManager::play("BGM/none", 1, 1);
    EXPECT_TRUE(
        engine.Log().Contains(LogLevel::Warning, "Could not find music \"BGM/none\" in Resources folder."))
        << engine.Log().Dump();
    MusicManager::play(AudioClipPtr{}, 1, 1);
    EXPECT_EQ(MusicManager::getMusicEmitter()->Name(), "Music Manager - bgm_lobby");
    EXPECT_EQ(Player()->status, PlayerStatus::Playing);
    EXPECT_EQ(Player()->nextclip, nullptr);
    // Two seconds outlast both one-second fades that were asked for, so a switch begun by mistake
    // would show.
    engine->StepFrames(120);
    EXPECT_EQ(ClipName(), "bgm_lobby");
    EXPECT_TRUE(Source()->IsPlaying());
    EXPECT_FLOAT_EQ(Volume(), 0.6f);
    EXPECT_TRUE(PlayLog().empty());
}

TEST_F(MusicTest, WithZeroFadesTheOldTrackStopsNextFrameAndTheNewOneIsSilentForOneFrame) {
    MusicManager::play("SFX/op", 0, 0);
    EXPECT_EQ(MusicManager::getMusicEmitter()->Name(), "Music Manager - op");
    // Even a fade-in of length 0 starts at volume 0; the target is applied by the next update.
    EXPECT_FLOAT_EQ(Volume(), 0);
    engine->Step();
    EXPECT_FLOAT_EQ(Volume(), 1);

    MusicManager::play(lobby, 0, 0);
    EXPECT_EQ(ClipName(), "op");
    // This one update stops the old clip and starts the new one. Its fade-in step comes earlier in
    // Update, so the new clip gets its volume a frame later.
    engine->Step();
    EXPECT_EQ(ClipName(), "bgm_lobby");
    EXPECT_TRUE(Source()->IsPlaying());
    EXPECT_FLOAT_EQ(Volume(), 0);
    ASSERT_EQ(PlayLog().size(), 2u);
    EXPECT_EQ(PlayLog()[1].frame, engine->GetTime().FrameCount());
    engine->Step();
    EXPECT_FLOAT_EQ(Volume(), 1);
}

TEST_F(MusicTest, FadesRunOnGameTime) {
    engine->GetTime().SetTimeScale(0.5f);
    MusicManager::play(lobby, 0, 1);
    // 60 frames at half speed make 0.5 s, the middle of the one-second fade.
    engine->StepFrames(60);  // half a second of game time
    EXPECT_NEAR(Volume(), 0.5f, 1e-4);
    engine->GetTime().SetTimeScale(0);
    engine->StepFrames(60);
    EXPECT_NEAR(Volume(), 0.5f, 1e-4);
    engine->GetTime().SetTimeScale(1);
    // The remaining half second is 30 frames at full speed, plus one for rounding.
    engine->StepFrames(31);
    EXPECT_FLOAT_EQ(Volume(), 1);
}

TEST_F(MusicTest, TheMusicObjectAndItsPlayerAreMadeAgainWhenDestroyed) {
    SceneObject* first = MusicManager::getMusicEmitter();
    EXPECT_EQ(first->Name(), "Music Manager");
    EXPECT_EQ(MusicManager::getMusicEmitter(), first);
    MusicPlayer* player = MusicManager::getMusicPlayer();
    EXPECT_EQ(player, first->GetComponent<MusicPlayer>());

    // Only the player goes; the frame stepped next lets the destruction take effect before the
    // manager is asked again.
    Scenes().Destroy(player);
    engine->Step();
    MusicPlayer* replacement = MusicManager::getMusicPlayer();
    EXPECT_EQ(&replacement->Object(), first);
    EXPECT_EQ(first->GetComponents<MusicPlayer>().size(), 1u);

    // Now the object goes with its player, so both handles are dead and a complete new object must
    // be built.
    Scenes().Destroy(first);
    engine->Step();
    SceneObject* second = MusicManager::getMusicEmitter();
    EXPECT_EQ(second->Name(), "Music Manager");
    auto* source = second->GetComponent<SoundSource>();
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->Loop());
    EXPECT_TRUE(source->IgnoreListenerVolume());
    EXPECT_EQ(&MusicManager::getMusicPlayer()->Object(), second);
}
