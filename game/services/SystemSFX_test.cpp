/*
 * Checks the sound channel through the audio system's play log, which records the clip, object and
 * volume of each sound. The fixture registers the built-in resources in a fresh engine, so paths
 * such as "SFX/se_click" can be loaded. The tests cover the clip cache, missing paths, the effect
 * volume and how long the instance lives across scene loads.
 */
#include "game/services/SystemSFX.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/data/player/ClientData.h"
#include "game/services/BuiltInResources.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/testing/TestEngine.h"

using namespace platform;
using platform::testing::TestEngine;

namespace {

class SystemSFXTest : public ::testing::Test {
protected:
    SystemSFXTest() { RegisterBuiltInResources(*engine); }

    const PlayLogRecords& PlayLog() { return AudioSystem::Of(*engine).PlayLog(); }
    // Info lines are passed over, so only a warning or something worse counts.
    bool AnyWarningOrError() {
        for (const LogLine& line : engine.Log().Lines())
            if (line.level != LogLevel::Info) return true;
        return false;
    }

    TestEngine engine;
};

}  // namespace

TEST_F(SystemSFXTest, OneSourceAtTheSettingsVolumePlaysOverlappingOneShotsOfAClipLoadedOnce) {
    // Set before the first GetInstance, because the volume is read from the settings when the
    // component is enabled.
    ClientData::instance().SystemSetting().Volumn_System = 40;
    SoundListener::SetVolume(0.5f);
    SystemSFX* sfx = SystemSFX::GetInstance();
    EXPECT_EQ(SystemSFX::GetInstance(), sfx);
    EXPECT_EQ(sfx->Object().Name(), "SystemSFX Manager");
    EXPECT_EQ(sfx->Object().GetComponents<SoundSource>().size(), 1u);
    EXPECT_FLOAT_EQ(sfx->getSFXVolume(), 0.4f);

    sfx->Play("SFX/se_click");
    AudioClipPtr loaded = sfx->AudioClips.at("SFX/se_click");
    // A replaced resource is not read again: the first load is kept.
    Resources::Of(*engine).Register("SFX/se_click", std::make_shared<AudioClip>(AudioClip{"other", 1.0f}));
    // Only one frame passes between the two plays, so the first sound is still running when the
    // second begins.
    engine->Step();
    sfx->Play("SFX/se_click");

    ASSERT_EQ(PlayLog().size(), 2u);
    for (const PlayRecord& r : PlayLog()) {
        // Both plays carry the first clip's name; a second load would have logged "other".
        EXPECT_EQ(r.clipName, "se_click");
        EXPECT_EQ(r.objectName, "SystemSFX Manager");
        EXPECT_TRUE(r.oneShot);
        // 0.4 from the source times 0.5 from the listener.
        EXPECT_FLOAT_EQ(r.volume, 0.2f);  // the effect volume under the listener's
    }
    EXPECT_EQ(sfx->AudioClips.size(), 1u);
    EXPECT_EQ(sfx->AudioClips.at("SFX/se_click"), loaded);
    EXPECT_EQ(sfx->Source()->VoiceCount(), 2);  // the second began before the first ended
}

TEST_F(SystemSFXTest, APathWithoutAResourcePlaysNothingNowAndLaterWithoutAFailure) {
    SystemSFX* sfx = SystemSFX::GetInstance();
    engine.Log().Clear();  // reading the settings may warn on its own
    sfx->Play("SFX/no_such_sound");
    // Registered only after the first failed play. The cached null is what the next play finds, so
    // the late clip stays silent.
    Resources::Of(*engine).Register("SFX/no_such_sound",
                                    std::make_shared<AudioClip>(AudioClip{"late", 0.5f}));
    sfx->Play("SFX/no_such_sound");
    // An empty path and a null clip go the same quiet way as a missing resource.
    sfx->Play("");
    sfx->Play(AudioClipPtr{});
    engine->Step();
    EXPECT_TRUE(PlayLog().empty());
    ASSERT_EQ(sfx->AudioClips.count("SFX/no_such_sound"), 1u);
    EXPECT_EQ(sfx->AudioClips.at("SFX/no_such_sound"), nullptr);
    EXPECT_FALSE(AnyWarningOrError()) << engine.Log().Dump();

    sfx->Play("SFX/connect");  // a known path still plays
    EXPECT_EQ(PlayLog().size(), 1u);
}

TEST_F(SystemSFXTest, TheEffectVolumeIsClampedSetAtOnceAndGivenToOtherSources) {
    SystemSFX* sfx = SystemSFX::GetInstance();
    struct Case {
        float volume, duration, kept;
    };
    // 1.5 and -1 are cut to the ends of the range. The 0.3 case passes a duration of 5 and still
    // reads back at once, as the duration is ignored.
    for (Case c : {Case{1.5f, 0, 1}, Case{-1, 0, 0}, Case{0.3f, 5, 0.3f}, Case{0.6f, 0, 0.6f}}) {
        sfx->setSFXVolume(c.volume, c.duration);
        EXPECT_FLOAT_EQ(sfx->getSFXVolume(), c.kept) << c.volume;
    }

    SoundSource* other = CreateObject("Gate")->AddComponent<SoundSource>();
    auto clip = Resources::Of(*engine).Load<AudioClip>("SFX/ok");
    sfx->Play(other, clip);
    // The other source takes over 0.6, the volume left by the last case above.
    EXPECT_FLOAT_EQ(other->Volume(), 0.6f);
    ASSERT_EQ(PlayLog().size(), 1u);
    EXPECT_EQ(PlayLog()[0].objectName, "Gate");
    EXPECT_EQ(PlayLog()[0].clipName, "ok");
    EXPECT_TRUE(PlayLog()[0].oneShot);
}

TEST_F(SystemSFXTest, EnablingTakesTheSettingsVolumeAgain) {
    SystemSFX* sfx = SystemSFX::GetInstance();
    EXPECT_FLOAT_EQ(sfx->getSFXVolume(), 0.75f);  // the setting's default
    // A volume set by hand lasts only until the next enabling, which replaces 0.1 with 20 percent
    // from the settings.
    sfx->setSFXVolume(0.1f, 0);
    ClientData::instance().SystemSetting().Volumn_System = 20;
    sfx->SetEnabled(false);
    sfx->SetEnabled(true);
    EXPECT_FLOAT_EQ(sfx->getSFXVolume(), 0.2f);
}

TEST_F(SystemSFXTest, TheInstanceLastsAsLongAsItsObjectAndIsMadeAgainAfterward) {
    Scenes().RegisterScene("0_Title", [](Scene&) {});
    Scenes().RegisterScene("5_MyRoom", [](Scene&) {});
    Scenes().LoadScene("0_Title");
    engine->Step();
    SystemSFX* first = SystemSFX::GetInstance();
    first->Play("SFX/se_click");
    Scenes().LoadScene("5_MyRoom");
    engine->Step();

    // Not kept across the load: a new one with an empty cache.
    SystemSFX* second = SystemSFX::GetInstance();
    // An empty cache tells the new instance from the first, which had already loaded a clip.
    // Comparing pointers would prove less, as a new object may reuse the old address.
    EXPECT_TRUE(second->AudioClips.empty());
    int managers = 0;
    Scenes().ForEachObject([&](SceneObject& o) { managers += o.Name() == "SystemSFX Manager"; });
    // A single object of that name means the first one went away with its scene.
    EXPECT_EQ(managers, 1);

    // Once its object is marked to be kept, the same instance survives the load along with its
    // cached clip.
    Scenes().KeepAcrossScenes(&second->Object());
    second->Play("SFX/se_click");
    Scenes().LoadScene("0_Title");
    engine->Step();
    EXPECT_EQ(SystemSFX::GetInstance(), second);
    EXPECT_EQ(second->AudioClips.size(), 1u);
}
