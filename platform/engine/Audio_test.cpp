/*
 * Exercises sound sources, the listener volume and the play log on a headless engine whose clock
 * moves when a test steps it. The tests start sounds, advance by chosen amounts of time, then read
 * voice counts, play positions and log records to see what played, when and how loudly. Clips
 * reach their ends through stepping rather than waiting, so the order of play, step and check
 * matters. The listener and the log belong to the engine, so each test begins at full volume with
 * an empty log.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/engine/Audio.h"
#include "platform/engine/SceneManager.h"
#include "platform/testing/TestEngine.h"

using namespace platform;
using platform::testing::TestEngine;

namespace {

class AudioTest : public ::testing::Test {
protected:
    // Must stay the first member: members are built in declaration order, and CreateObject below
    // is given no engine, so it relies on this one being current.
    TestEngine engine;
    // Both clips keep the default format of 2 channels at 44100, which the sample position test
    // depends on.
    AudioClipPtr click = std::make_shared<AudioClip>(AudioClip{"se_click", 0.5f});
    AudioClipPtr track = std::make_shared<AudioClip>(AudioClip{"bgm_title", 2.0f});
    SceneObject* object = CreateObject("SystemSFX Manager");
    SoundSource* source = object->AddComponent<SoundSource>();

    // Looks the log up through the fixture's own engine, not the current one, and returns a
    // reference, so each call sees records added since the last.
    const PlayLogRecords& PlayLog() { return AudioSystem::Of(*engine).PlayLog(); }
};

}  // namespace

TEST_F(AudioTest, OverlappingOneShotsAreEachLoggedAndEachEndAfterTheClipLength) {
    SoundListener::SetVolume(0.5f);
    source->SetVolume(0.8f);
    engine->Step();
    source->PlayOneShot(click);
    source->PlayOneShot(click, 0.5f);
    ASSERT_EQ(PlayLog().size(), 2u);
    for (const PlayRecord& r : PlayLog()) {
        EXPECT_EQ(r.frame, 1);
        EXPECT_EQ(r.objectName, "SystemSFX Manager");
        EXPECT_EQ(r.clipName, "se_click");
        EXPECT_TRUE(r.oneShot);
        EXPECT_EQ(r.source.Get(), source);
    }
    // Source volume times listener volume times the call's scale: 0.8 * 0.5 = 0.4, and with a
    // scale of 0.5 it is 0.2.
    EXPECT_FLOAT_EQ(PlayLog()[0].volume, 0.4f);
    EXPECT_FLOAT_EQ(PlayLog()[1].volume, 0.2f);
    EXPECT_EQ(source->VoiceCount(), 2);
    EXPECT_TRUE(source->IsPlaying());

    // The third click starts at 0.25 and so ends at 0.75. The steps below reach 0.45, where all
    // three still sound, then 0.5, then 0.75.
    engine->StepSeconds(0.25);
    source->PlayOneShot(click);
    EXPECT_EQ(source->VoiceCount(), 3);
    EXPECT_NEAR(PlayLog()[2].realTime - PlayLog()[0].realTime, 0.25, 1e-6);

    engine->StepSeconds(0.2);
    EXPECT_EQ(source->VoiceCount(), 3);
    engine->StepSeconds(0.05);
    EXPECT_EQ(source->VoiceCount(), 1);  // the first two ended together, half a second after they began
    EXPECT_TRUE(source->IsPlaying());
    engine->StepSeconds(0.25);
    EXPECT_EQ(source->VoiceCount(), 0);
    EXPECT_FALSE(source->IsPlaying());
    // Ended plays stay in the log; it is a history, not a list of live voices.
    EXPECT_EQ(PlayLog().size(), 3u);
}

TEST_F(AudioTest, VolumesAreClampedToTheUnitRange) {
    struct Case {
        float given;
        float kept;
    };
    // NaN has to become 0 here, because it fails ordinary range comparisons and would carry
    // through every product of volumes.
    for (Case c : {Case{1.5f, 1}, Case{-1, 0}, Case{0.3f, 0.3f}, Case{NAN, 0}, Case{1, 1}}) {
        source->SetVolume(c.given);
        SoundListener::SetVolume(c.given);
        EXPECT_FLOAT_EQ(source->Volume(), c.kept) << c.given;
        EXPECT_FLOAT_EQ(SoundListener::Volume(), c.kept) << c.given;
    }
    source->SetVolume(0.5f);
    SoundListener::SetVolume(1);
    source->PlayOneShot(click, 3);  // a scale above 1 does not amplify
    EXPECT_FLOAT_EQ(PlayLog().back().volume, 0.5f);
}

TEST_F(AudioTest, IgnoringTheListenerKeepsTheSourcesOwnVolumeAndMuteSilencesIt) {
    SoundSource* voice = CreateObject("CV Manager")->AddComponent<SoundSource>();
    // Only this source is detached from the listener; the fixture's source has the same volume of
    // 0.6, so the difference in the log comes from the flag alone.
    voice->SetIgnoreListenerVolume(true);
    voice->SetVolume(0.6f);
    source->SetVolume(0.6f);
    SoundListener::SetVolume(0.25f);
    source->PlayOneShot(click);
    voice->PlayOneShot(click);
    // 0.6 * 0.25 = 0.15 for the source that follows the listener.
    EXPECT_FLOAT_EQ(PlayLog()[0].volume, 0.15f);
    EXPECT_FLOAT_EQ(PlayLog()[1].volume, 0.6f);
    // EffectiveVolume uses the listener's present volume, so the fixture's source rises from 0.15
    // to 0.6 while the detached one stays put.
    SoundListener::SetVolume(1);
    EXPECT_FLOAT_EQ(voice->EffectiveVolume(), 0.6f);
    EXPECT_FLOAT_EQ(source->EffectiveVolume(), 0.6f);

    voice->SetMute(true);
    voice->PlayOneShot(click);
    EXPECT_FLOAT_EQ(PlayLog().back().volume, 0);
    EXPECT_EQ(voice->VoiceCount(), 2);  // a muted voice still runs its course
}

TEST_F(AudioTest, PauseHoldsTheTimeAndPlayOrUnPauseResumes) {
    source->SetClip(track);
    source->Play();
    source->PlayOneShot(click);
    engine->StepSeconds(0.25);
    EXPECT_NEAR(source->Time(), 0.25, 1e-4);

    source->Pause();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_TRUE(source->IsPaused());
    // Were the pause not honoured, the position would now be 1.25.
    engine->StepSeconds(1);
    EXPECT_NEAR(source->Time(), 0.25, 1e-4);

    source->UnPause();
    engine->StepSeconds(0.25);
    EXPECT_NEAR(source->Time(), 0.5, 1e-4);
    EXPECT_EQ(source->VoiceCount(), 1);  // the one-shot was held too, and ended at its own length

    source->Pause();
    source->Play();  // resumes rather than restarting
    EXPECT_TRUE(source->IsPlaying());
    engine->Step();
    EXPECT_GT(source->Time(), 0.5f);
    // Two records, the track and the click: resuming continues a play already logged. After Stop
    // the position is back at 0, so the next Play is a new one and adds a third.
    EXPECT_EQ(PlayLog().size(), 2u);

    source->Stop();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(source->Time(), 0);
    source->Play();
    EXPECT_EQ(PlayLog().size(), 3u);
    EXPECT_EQ(source->Time(), 0);
}

TEST_F(AudioTest, TheClipWrapsWhenLoopingAndOtherwiseStopsAtItsEnd) {
    struct Case {
        bool loop;
        float pitch;
        double seconds;
        bool playing;
        float time;
    };
    // The track lasts 2 seconds and the position is seconds times pitch, so 5 seconds at pitch 0.5
    // is 2.5, which wraps to 0.5. Reaching exactly 2.0 without looping counts as ended and puts
    // the position back at 0. At pitch 0 the clip never advances, so it is still playing at 0
    // after ten seconds.
    const Case cases[] = {
        {false, 1, 1.9, true, 1.9f},  {false, 1, 2.0, false, 0}, {true, 1, 2.5, true, 0.5f},
        {true, 1, 4.25, true, 0.25f}, {false, 2, 1.0, false, 0}, {true, 0.5f, 5.0, true, 0.5f},
        {false, 0, 10.0, true, 0},
    };
    for (const Case& c : cases) {
        // Looping cases are still playing when their turn ends, so Stop gives the next case a
        // start from 0.
        source->Stop();
        source->SetClip(track);
        source->SetLoop(c.loop);
        source->SetPitch(c.pitch);
        source->Play();
        engine->StepSeconds(c.seconds);
        EXPECT_EQ(source->IsPlaying(), c.playing) << c.loop << " " << c.pitch << " " << c.seconds;
        EXPECT_NEAR(source->Time(), c.time, 1e-3) << c.loop << " " << c.pitch << " " << c.seconds;
    }
}

TEST_F(AudioTest, ADelayedPlayIsLoggedWhenItStarts) {
    source->SetClip(track);
    source->PlayDelayed(0.5f);
    // A source waiting out its delay already counts as playing, though nothing is logged and its
    // position stays at 0.
    EXPECT_TRUE(source->IsPlaying());
    engine->StepSeconds(0.45);
    EXPECT_TRUE(PlayLog().empty());
    EXPECT_EQ(source->Time(), 0);
    engine->StepSeconds(0.05);
    ASSERT_EQ(PlayLog().size(), 1u);
    EXPECT_NEAR(PlayLog()[0].realTime, 0.5, 1e-6);
    EXPECT_FALSE(PlayLog()[0].oneShot);
    // The clip's two seconds count from the delayed start at 0.5, not from the call to
    // PlayDelayed.
    engine->StepSeconds(2);
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioTest, SoundKeepsRealTimeWhenTheGameClockStops) {
    // With a time scale of 0 game time stands still, yet the half-second click still ends after
    // half a second of real time and its record carries game time 0.
    engine->GetTime().SetTimeScale(0);
    source->PlayOneShot(click);
    engine->StepSeconds(0.5);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(PlayLog()[0].gameTime, 0);
}

TEST_F(AudioTest, ASourceOnlyPlaysWhileActiveAndEnabledAndStopsWhenDisabled) {
    source->SetClip(track);
    source->Play();
    // Disabling stops the track for good; the two plays tried next are refused with a warning each
    // and leave no record.
    source->SetEnabled(false);
    EXPECT_FALSE(source->IsPlaying());
    source->Play();
    source->PlayOneShot(click);
    object->SetActive(false);
    // The component is enabled again but its object is inactive, so this Play is refused too,
    // which makes the third warning.
    source->SetEnabled(true);
    source->Play();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(PlayLog().size(), 1u);
    EXPECT_EQ(
        engine.Log().Count(
            "Audio source on 'SystemSFX Manager' cannot play: it is disabled or its object is inactive"),
        3);

    // Enabling again plays the clip when the source plays on awake, as it does by default.
    object->SetActive(true);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_EQ(PlayLog().size(), 2u);

    source->SetClip(click);  // another clip stops the one playing
    EXPECT_FALSE(source->IsPlaying());
    // A null clip is ignored and adds no record.
    source->PlayOneShot(nullptr);
    EXPECT_EQ(PlayLog().size(), 2u);
}

TEST_F(AudioTest, ACopiedSourceTakesTheSettingsAndPlaysWhenWoken) {
    auto fx = Scenes().CreateTemplate("FX_Hit");
    auto* original = fx->AddComponent<SoundSource>();
    original->SetClip(click);
    original->SetVolume(0.7f);
    original->SetLoop(true);
    original->SetIgnoreListenerVolume(true);
    EXPECT_TRUE(PlayLog().empty());  // a template never wakes

    SoundListener::SetVolume(0.5f);
    // Cloning the template gives an awake object, so the copied source starts by itself and makes
    // the first record. The listener is at 0.5, so the logged 0.7 shows that the ignore flag was
    // copied as well.
    SceneObject* copy = Scenes().CloneObject(*fx);
    auto* copied = copy->GetComponent<SoundSource>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->Clip(), click);
    EXPECT_TRUE(copied->Loop());
    EXPECT_TRUE(copied->IsPlaying());
    ASSERT_EQ(PlayLog().size(), 1u);
    EXPECT_EQ(PlayLog()[0].objectName, "FX_Hit(Clone)");
    EXPECT_FLOAT_EQ(PlayLog()[0].volume, 0.7f);

    // The object cloned here is in the middle of playing, so a silent clone at position 0 shows
    // that settings are copied but playback is not.
    copied->SetPlayWhenWoken(false);
    SceneObject* silent = Scenes().CloneObject(*copy);
    EXPECT_FALSE(silent->GetComponent<SoundSource>()->IsPlaying());
    EXPECT_EQ(silent->GetComponent<SoundSource>()->Time(), 0);

    Handle<SoundSource> held = copied->HandleOf<SoundSource>();
    // The object is gone once the step has run. The handle then tests false, and so does the one
    // in the log record, so a reader of old records must check the source before using it.
    Scenes().Destroy(copy);
    engine->Step();
    EXPECT_FALSE(held);
    EXPECT_FALSE(PlayLog()[0].source);
}

TEST_F(AudioTest, EachEngineHasItsOwnListenerAndLog) {
    SoundListener::SetVolume(0.2f);
    source->PlayOneShot(click);
    {
        // The inner engine becomes the current one for this block and starts with its own
        // defaults. When it is destroyed the outer engine is current again, with its volume and
        // log untouched.
        TestEngine other;
        EXPECT_FLOAT_EQ(SoundListener::Volume(), 1);
        EXPECT_TRUE(AudioSystem::Current().PlayLog().empty());
    }
    EXPECT_FLOAT_EQ(SoundListener::Volume(), 0.2f);
    EXPECT_EQ(PlayLog().size(), 1u);
}

TEST_F(AudioTest, TheSamplePositionFollowsTheClipsRateAndStaysInsideTheClip) {
    source->SetClip(track);
    EXPECT_EQ(source->TimeSamples(), 0);
    // 17640 and 26460 are 0.4 and 0.6 seconds, which binary fractions cannot hold exactly, so a
    // position kept in seconds and cut down to whole samples could come back one short. 88199 is
    // the last sample inside the clip.
    for (int samples : {1, 17640, 22050, 26460, 88199}) {
        source->SetTimeSamples(samples);
        EXPECT_EQ(source->TimeSamples(), samples);
    }
    source->SetTimeSamples(-5);
    EXPECT_EQ(source->TimeSamples(), 0);
    source->SetTimeSamples(1 << 30);
    EXPECT_EQ(source->TimeSamples(), 88200);  // two seconds at 44100

    // Restarts from 0, since the position was left at the clip's end; half a second at 44100 is
    // then 22050, with a little slack for summed steps.
    source->Stop();
    source->Play();
    engine->StepSeconds(0.5);
    EXPECT_NEAR(source->TimeSamples(), 22050, 2);

    // Without a clip there is no rate to count by, and the position reads 0.
    source->SetClip(nullptr);
    EXPECT_EQ(source->TimeSamples(), 0);
}

TEST_F(AudioTest, TheLogKeepsTheLatestPlaysOldestFirstWithTheNamesAsTheyWere) {
    const size_t limit = AudioSystem::PlayLogLimit;
    // Ten plays more than the log holds, so clip_0 to clip_9 are dropped and clip_10 becomes the
    // oldest.
    for (size_t i = 0; i < limit + 10; ++i) {
        // Every play is told apart by its name, the last one by a name the object no longer has.
        if (i == limit + 9) object->SetName("Renamed after its play");
        source->PlayOneShot(std::make_shared<AudioClip>(AudioClip{"clip_" + std::to_string(i), 0.1f}));
    }
    // Renaming after the last play must not alter the records, which hold the object's name from
    // the moment of each play.
    object->SetName("Another name");
    ASSERT_EQ(PlayLog().size(), limit);
    EXPECT_EQ(PlayLog().front().clipName, "clip_10");
    EXPECT_EQ(PlayLog()[1].clipName, "clip_11");
    EXPECT_EQ(PlayLog().back().clipName, "clip_" + std::to_string(limit + 9));
    EXPECT_EQ(PlayLog().back().objectName, "Renamed after its play");
    // The play just before the rename keeps the earlier name.
    EXPECT_EQ(PlayLog()[limit - 2].objectName, "SystemSFX Manager");
    // Walks the whole log to show that the order has no gap or jump, not just that both ends are
    // right.
    size_t n = 10;
    for (const PlayRecord& r : PlayLog())
        ASSERT_EQ(r.clipName, "clip_" + std::to_string(n++));

    // Clearing a log that has already overflowed must leave it usable, with the next play as its
    // first record.
    AudioSystem::Of(*engine).ClearPlayLog();
    source->PlayOneShot(click);
    ASSERT_EQ(PlayLog().size(), 1u);
    EXPECT_EQ(PlayLog().front().clipName, "se_click");
}
