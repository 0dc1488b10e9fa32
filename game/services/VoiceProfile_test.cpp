/*
 * Checks which clip each play operation chooses, which source it plays on and what happens when a
 * clip is missing. Each test clones a profile from a filled template, calls its operations and
 * reads the audio system's play log. Whether CVManager::GetManager() is called before the first
 * play decides the source: with a manager the profile uses the manager's, without one it adds its
 * own. Engine steps matter only where a test needs Start to have run.
 */
#include "game/services/VoiceProfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/services/CVManager.h"
#include "platform/core/Random.h"
#include "platform/engine/SceneManager.h"
#include "platform/testing/TestEngine.h"

using namespace platform;
using platform::testing::TestEngine;

namespace {

using Clip = AudioClipPtr VoiceProfile::*;
using Operation = void (VoiceProfile::*)();

// Every clip field, so a profile can be filled with clips named after their fields.
const std::vector<std::pair<const char*, Clip>> kClips = {
    {"Attack1", &VoiceProfile::Attack1},   {"Attack2", &VoiceProfile::Attack2},
    {"Avatar1", &VoiceProfile::Avatar1},   {"Avatar2", &VoiceProfile::Avatar2},
    {"Awaken1", &VoiceProfile::Awaken1},   {"Awaken2", &VoiceProfile::Awaken2},
    {"Wound1", &VoiceProfile::Wound1},     {"Wound2", &VoiceProfile::Wound2},
    {"Dodge1", &VoiceProfile::Dodge1},     {"Dodge2", &VoiceProfile::Dodge2},
    {"Equip1", &VoiceProfile::Equip1},     {"Equip2", &VoiceProfile::Equip2},
    {"Failed1", &VoiceProfile::Failed1},   {"Failed2", &VoiceProfile::Failed2},
    {"Guard1", &VoiceProfile::Guard1},     {"Guard2", &VoiceProfile::Guard2},
    {"LimitAtk", &VoiceProfile::LimitAtk}, {"LimitSup", &VoiceProfile::LimitSup},
    {"Lose1", &VoiceProfile::Lose1},       {"Lose2", &VoiceProfile::Lose2},
    {"Normal1", &VoiceProfile::Normal1},   {"Normal2", &VoiceProfile::Normal2},
    {"Normal3", &VoiceProfile::Normal3},   {"PowerUp1", &VoiceProfile::PowerUp1},
    {"PowerUp2", &VoiceProfile::PowerUp2}, {"Quest1", &VoiceProfile::Quest1},
    {"Quest2", &VoiceProfile::Quest2},     {"Select1", &VoiceProfile::Select1},
    {"Select2", &VoiceProfile::Select2},   {"Success1", &VoiceProfile::Success1},
    {"Success2", &VoiceProfile::Success2}, {"Switch1", &VoiceProfile::Switch1},
    {"Switch2", &VoiceProfile::Switch2},   {"Win1", &VoiceProfile::Win1},
    {"Win2", &VoiceProfile::Win2},
};

// Each test gets a fresh engine, so the play log and the voice manager do not carry over from one
// test to the next.
class VoiceProfileTest : public ::testing::Test {
protected:
    // A voice template filled with clips named after their fields, and a copy of it in the scene.
    VoiceProfile* MakeProfile() {
        // Kept in a member so that the template stays alive for the rest of the test, after this
        // method has returned.
        voiceTemplate = Scenes().CreateTemplate("VF_001");
        auto* profile = voiceTemplate->AddComponent<VoiceProfile>();
        // Naming each clip after its field lets a test tell from the log alone which field was
        // played.
        for (auto& [name, field] : kClips)
            profile->*field = std::make_shared<AudioClip>(AudioClip{name, 1.0f});
        return Scenes().CloneObject(*voiceTemplate)->GetComponent<VoiceProfile>();
    }
    // Returns the clip names in the order they were played, from the start of the test, since the
    // log is not cleared between calls.
    std::vector<std::string> Played() {
        std::vector<std::string> names;
        for (const PlayRecord& r : AudioSystem::Of(*engine).PlayLog())
            names.emplace_back(r.clipName);
        return names;
    }

    TestEngine engine;
    std::shared_ptr<SceneObject> voiceTemplate;
};

}  // namespace

TEST_F(VoiceProfileTest, EachOperationPlaysItsClipsByTheRandomDraw) {
    struct Case {
        Operation play;
        std::vector<std::string> byDraw;  // the clip each draw plays
    };
    // The index into byDraw is the number drawn. Pairs are listed second clip first because
    // PlayEither plays the second on 0, while PlayNormal maps 0, 1 and 2 to its clips in order.
    const Case cases[] = {
        {&VoiceProfile::PlayAttack, {"Attack2", "Attack1"}},
        {&VoiceProfile::PlayAvatar, {"Avatar2", "Avatar1"}},
        {&VoiceProfile::PlayAwaken, {"Awaken2", "Awaken1"}},
        {&VoiceProfile::PlayWound, {"Wound2", "Wound1"}},
        {&VoiceProfile::PlayDodge, {"Dodge2", "Dodge1"}},
        {&VoiceProfile::PlayEquip, {"Equip2", "Equip1"}},
        {&VoiceProfile::PlayFailed, {"Failed2", "Failed1"}},
        {&VoiceProfile::PlayGuard, {"Guard2", "Guard1"}},
        {&VoiceProfile::PlayLose, {"Lose2", "Lose1"}},
        {&VoiceProfile::PlayPowerUp, {"PowerUp2", "PowerUp1"}},
        {&VoiceProfile::PlayQuest, {"Quest2", "Quest1"}},
        {&VoiceProfile::PlaySelect, {"Select2", "Select1"}},
        {&VoiceProfile::PlaySuccess, {"Success2", "Success1"}},
        {&VoiceProfile::PlaySwitch, {"Switch2", "Switch1"}},
        {&VoiceProfile::PlayWin, {"Win2", "Win1"}},
        {&VoiceProfile::PlayNormal, {"Normal1", "Normal2", "Normal3"}},
        {&VoiceProfile::PlayLimitAttack, {"LimitAtk"}},
        {&VoiceProfile::PlayLimitSupport, {"LimitSup"}},
    };
    // Created before the first play, because the profile keeps the first source it finds.
    CVManager::GetManager();
    VoiceProfile* profile = MakeProfile();
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        for (int i = 0; i < 12; ++i) {
            int count = static_cast<int>(c.byDraw.size());
            // The same draws the profile is about to make from the engine's generator.
            RandomGenerator predicted = engine->Random();
            // Drawing from the copy leaves the engine's generator where it was, so the profile
            // then gets the same number. If that is 0 for PlayAttack, "Attack2" is expected.
            // Operations with one clip make no draw, so the prediction must not make one either.
            expected.push_back(c.byDraw[count > 1 ? predicted.Range(0, count) : 0]);
            (profile->*c.play)();
        }
    }
    // Compares the whole sequence, 18 operations times 12 plays or 216 names, so a wrong clip, an
    // extra play or a changed order fails here.
    EXPECT_EQ(Played(), expected);
    // Over twelve draws each variant came up.
    for (const Case& c : cases)
        for (const std::string& clip : c.byDraw)
            EXPECT_NE(std::find(expected.begin(), expected.end(), clip), expected.end()) << clip;
}

TEST_F(VoiceProfileTest, PlaysOnTheVoiceSourceAtPitchOne) {
    CVManager* cv = CVManager::GetManager();
    cv->SetVolume(0.5f);
    // Differs from the source's volume so that the two can be told apart: the log is expected to
    // show the source's 0.5, not 0.5 * 0.2 = 0.1.
    SoundListener::SetVolume(0.2f);
    VoiceProfile* profile = MakeProfile();
    // Runs Start, which must choose the manager's source before anything has been played.
    engine->Step();
    EXPECT_EQ(profile->AS.Get(), cv->GetAudioSource());

    // Moves the pitch away from 1 first, since otherwise the check below would pass even if
    // PlayClip never set it.
    cv->GetAudioSource()->SetPitch(1.8f);
    profile->PlayLimitAttack();
    profile->PlayLimitSupport();
    EXPECT_FLOAT_EQ(cv->GetAudioSource()->Pitch(), 1);
    const auto& log = AudioSystem::Of(*engine).PlayLog();
    ASSERT_EQ(log.size(), 2u);
    for (const PlayRecord& r : log) {
        EXPECT_EQ(r.objectName, "CV Manager");
        EXPECT_TRUE(r.oneShot);
        EXPECT_FLOAT_EQ(r.volume, 0.5f);
    }
    // Both one-shots are still sounding, so the second did not cut off the first.
    EXPECT_EQ(cv->GetAudioSource()->VoiceCount(), 2);
}

TEST_F(VoiceProfileTest, WithoutAVoiceManagerItPlaysOnASourceOfItsOwn) {
    VoiceProfile* profile = MakeProfile();
    // This play has to add the source itself. Start then runs during the step, finds AS already
    // set and must not add a second one, which the count of 1 below confirms.
    profile->PlayWin();  // before its start
    engine->Step();
    // Find only looks for a manager and does not create one, so playing must not have brought one
    // into being.
    EXPECT_EQ(CVManager::Find(), nullptr);
    SoundSource* own = profile->Object().GetComponent<SoundSource>();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(profile->AS.Get(), own);
    profile->PlayLose();
    EXPECT_EQ(profile->Object().GetComponents<SoundSource>().size(), 1u);
    const auto& log = AudioSystem::Of(*engine).PlayLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].objectName, "VF_001(Clone)");
    EXPECT_EQ(log[1].source.Get(), own);
}

TEST_F(VoiceProfileTest, AMissingClipPlaysNothing) {
    CVManager::GetManager();
    VoiceProfile* profile = MakeProfile();
    // Clears the clip on the clone only. PlayClip still fetches the source and sets its pitch, but
    // skips the play.
    profile->LimitAtk.reset();
    profile->PlayLimitAttack();
    EXPECT_TRUE(Played().empty());
}
