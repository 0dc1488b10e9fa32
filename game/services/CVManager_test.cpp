/*
 * Checks the voice channel on a test engine: that there is a single instance, how its volume
 * relates to the settings and the listener, and what happens after its object is destroyed. The
 * tests read volumes back from the manager and playback from the audio system's log, which records
 * each play in order.
 */
#include "game/services/CVManager.h"

#include <gtest/gtest.h>

#include <memory>

#include "game/data/player/ClientData.h"
#include "game/services/SystemSFX.h"
#include "platform/engine/SceneManager.h"
#include "platform/testing/TestEngine.h"

using namespace platform;
using platform::testing::TestEngine;

namespace {

class CVManagerTest : public ::testing::Test {
protected:
    const PlayLogRecords& PlayLog() { return AudioSystem::Of(*engine).PlayLog(); }

    TestEngine engine;
    AudioClipPtr line = std::make_shared<AudioClip>(AudioClip{"vf_win1", 1.2f});
};

}  // namespace

TEST_F(CVManagerTest, OneVoiceSourceAtTheSettingsVolumeThatIgnoresTheListener) {
    // Set before GetManager, since the manager reads the setting when it is enabled.
    ClientData::instance().SystemSetting().Volumn_CV = 60;
    CVManager* cv = CVManager::GetManager();
    EXPECT_EQ(CVManager::GetManager(), cv);
    EXPECT_EQ(CVManager::Find(), cv);
    EXPECT_EQ(cv->Object().Name(), "CV Manager");
    ASSERT_NE(cv->GetAudioSource(), nullptr);
    EXPECT_TRUE(cv->GetAudioSource()->IgnoreListenerVolume());
    EXPECT_FLOAT_EQ(cv->getSFXVolume(), 0.6f);

    // The master volume scales interface sounds but not voices.
    SystemSFX* sfx = SystemSFX::GetInstance();
    sfx->setSFXVolume(0.6f, 0);
    SoundListener::SetVolume(0.25f);
    cv->PlayVoice(line);
    // The second play overlaps the first instead of replacing it, so two voices are counted below.
    cv->PlayVoice(line);
    sfx->Play(line);
    ASSERT_EQ(PlayLog().size(), 3u);
    EXPECT_EQ(PlayLog()[0].objectName, "CV Manager");
    EXPECT_TRUE(PlayLog()[0].oneShot);
    EXPECT_FLOAT_EQ(PlayLog()[0].volume, 0.6f);
    // Entry 2 is the interface sound: 0.6 × 0.25 = 0.15, while the voice entries keep 0.6.
    EXPECT_FLOAT_EQ(PlayLog()[2].volume, 0.15f);
    EXPECT_EQ(cv->GetAudioSource()->VoiceCount(), 2);
    EXPECT_FLOAT_EQ(cv->getSFXVolume(), 0.6f);
}

TEST_F(CVManagerTest, TheVoiceVolumeIsClamped) {
    CVManager* cv = CVManager::GetManager();
    EXPECT_FLOAT_EQ(cv->getSFXVolume(), 1.0f);  // the setting's default
    struct Case {
        float volume, kept;
    };
    // One value below the range, one above it and one inside, which must come back unchanged.
    for (Case c : {Case{-1, 0}, Case{1.5f, 1}, Case{0.35f, 0.35f}}) {
        cv->SetVolume(c.volume);
        EXPECT_FLOAT_EQ(cv->getSFXVolume(), c.kept) << c.volume;
    }
}

TEST_F(CVManagerTest, NoManagerIsMadeUntilAskedAndADestroyedOneIsMadeAgain) {
    EXPECT_EQ(CVManager::Find(), nullptr);
    CVManager* first = CVManager::GetManager();
    Scenes().Destroy(&first->Object());
    engine->Step();
    EXPECT_EQ(CVManager::Find(), nullptr);
    CVManager* second = CVManager::GetManager();
    EXPECT_NE(second, nullptr);
    // The replacement must have been configured by WhenEnabled just like the first one.
    EXPECT_TRUE(second->GetAudioSource()->IgnoreListenerVolume());
}
