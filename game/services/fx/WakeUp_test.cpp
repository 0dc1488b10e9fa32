/*
 * Runs small effect components in a test engine whose frames are stepped by hand, so that timing
 * rules can be checked on an exact frame. Tests build their objects, drive them by frames, keys or
 * direct calls, and read the public state back. The wake-up tests share two helpers, one that
 * builds an effect with a hidden part and one that asks whether the part shows.
 */
#include "game/services/fx/WakeUp.h"

#include <gtest/gtest.h>

#include "game/services/fx/EscapeSelfApply.h"
#include "game/services/fx/FPSDisplay.h"
#include "game/services/fx/FXLayer.h"
#include "game/services/fx/Reset.h"
#include "game/services/fx/SceneLoader.h"
#include "game/services/fx/SelfDestruct.h"
#include "game/services/fx/SettingButton.h"
#include "game/services/fx/TestFX.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Camera.h"
#include "platform/engine/DistortionAndBloom.h"
#include "platform/engine/ImmediateGui.h"
#include "platform/engine/Input.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Screen.h"
#include "platform/testing/TestEngine.h"
#include "platform/testing/UITestScreen.h"
#include "platform/ui/TextureImage.h"

using namespace platform;
using platform::testing::TestEngine;
using platform::testing::UITestScreen;

namespace {

// At 0.1 s a frame, frame counts turn straight into seconds: StepFrames(5) is 0.5 s.
EngineOptions TenthSecondFrames() {
    EngineOptions options;
    options.fixedStep = 0.1;
    return options;
}

// An effect of `group` whose part (with a sound) shows after 0.5 s, enabled now.
WakeUp* Effect(int group, float pitchRandom = 0) {
    SceneObject* effect = CreateObject("Effect");
    // Inactive while it is built, so that WhenEnabled runs at the final SetActive(true) and sees
    // the group and the part already set.
    effect->SetActive(false);
    SceneObject* part = CreateObject("Part", effect);
    part->AddComponent<SoundSource>();
    auto* wake = effect->AddComponent<WakeUp>();
    wake->WakeUpObject = part->GetHandle();
    wake->Time = 0.5f;
    wake->Group = group;
    wake->PitchRandom = pitchRandom;
    effect->SetActive(true);
    return wake;
}

bool Woken(const WakeUp* w) {
    return w->WakeUpObject->ActiveSelf();
}

}  // namespace

// The first five effects are enabled in the same frame, so the second and third of group 5 come 0
// s after the record and are silenced, while group 0 keeps no record.
TEST(WakeUp, CopiesOfAGroupWithinATenthOfASecondStaySilent) {
    TestEngine engine(TenthSecondFrames());
    engine->Step();
    WakeUp* first = Effect(5);
    WakeUp* second = Effect(5);
    WakeUp* third = Effect(5);
    WakeUp* ungrouped1 = Effect(0);
    WakeUp* ungrouped2 = Effect(0);
    EXPECT_FALSE(Woken(first));
    engine->StepFrames(5);  // dTime 0.5: not yet beyond Time
    EXPECT_FALSE(Woken(first));
    // The sixth frame takes dTime to 0.6, past the 0.5 of Time.
    engine->Step();
    EXPECT_TRUE(Woken(first));
    EXPECT_TRUE(Woken(ungrouped1) && Woken(ungrouped2));  // group 0 is never de-duplicated
    EXPECT_TRUE(second->dontWakeUpSound && third->dontWakeUpSound);
    EXPECT_FLOAT_EQ(first->WakeUpObject->GetComponent<SoundSource>()->Pitch(), 1);  // PitchRandom 0

    const double recorded = WakeUp::RecordedTime(5);
    // Ten seconds is far past the half-second wait, so a silenced copy that was merely late would
    // show by now.
    engine->StepSeconds(10);
    EXPECT_FALSE(Woken(second) || Woken(third));  // never

    WakeUp* later = Effect(5);  // long after: wakes and moves the group's time
    EXPECT_GT(WakeUp::RecordedTime(5), recorded);
    // Two frames put the next enabling 0.2 s after the record, outside the 0.1 s window, so it is
    // not silenced.
    engine->StepFrames(2);
    WakeUp* soonAfter = Effect(5);
    // After six more frames the later copy has counted about 0.8 s and the newest about 0.6 s,
    // both past 0.5.
    engine->StepFrames(6);
    EXPECT_TRUE(Woken(later));
    EXPECT_TRUE(Woken(soonAfter));  // 0.2 s after the record
}

TEST(WakeUp, ThePitchIsDrawnOnlyWhenThePartWakes) {
    TestEngine engine(TenthSecondFrames());
    WakeUp* wake = Effect(0, 0.2f);
    engine->StepFrames(6);
    auto* sound = wake->WakeUpObject->GetComponent<SoundSource>();
    float pitch = sound->Pitch();
    EXPECT_GE(pitch, 0.8f);
    EXPECT_LE(pitch, 1.2f);
    // 3 lies outside the range that can be drawn, so another draw in the next frames could not go
    // unnoticed.
    sound->SetPitch(3);
    engine->StepFrames(3);  // already showing: left alone
    EXPECT_FLOAT_EQ(sound->Pitch(), 3);
}

// The spark is checked on both sides of its 1.5 s, at 1.4 s and at 1.7 s, and the keeper long
// afterwards to show that 0 means no limit.
TEST(SelfDestruct, DestroysAfterItsTimeUnlessZero) {
    TestEngine engine(TenthSecondFrames());
    SceneObject* spark = CreateObject("Spark");
    spark->AddComponent<SelfDestruct>()->selfdestruct_in = 1.5f;
    SceneObject* keeper = CreateObject("Keeper");
    keeper->AddComponent<SelfDestruct>()->selfdestruct_in = 0;
    // Handles turn false when their object is destroyed, where the raw pointers would dangle.
    auto sparkHandle = spark->GetHandle(), keeperHandle = keeper->GetHandle();
    engine->StepSeconds(1.4);
    EXPECT_TRUE(sparkHandle);
    engine->StepSeconds(0.3);
    EXPECT_FALSE(sparkHandle);
    engine->StepSeconds(10);
    EXPECT_TRUE(keeperHandle);
}

// The trail sits at (0, 1, 0) under a parent at (3, 0, 0), which makes (3, 1, 0) in the world; it
// must keep that place after the parent moves to x = 10.
TEST(EscapeSelfApply, LeavesItsParentWhereItWasStarted) {
    TestEngine engine;
    SceneObject* mover = CreateObject("Mover");
    mover->GetTransform().SetPosition({3, 0, 0});
    SceneObject* trail = CreateObject("Trail", mover);
    trail->GetTransform().SetLocalPosition({0, 1, 0});
    trail->AddComponent<EscapeSelfApply>();
    engine->Step();
    EXPECT_EQ(trail->Parent(), nullptr);
    mover->GetTransform().SetPosition({10, 0, 0});
    EXPECT_EQ(trail->GetTransform().Position(), (Vector3{3, 1, 0}));
}

TEST(FPSDisplay, ConvergesToTheFrameTimeAndDrawsIt) {
    EngineOptions options;
    options.fixedStep = 0.02;
    TestEngine engine(options);
    engine->Single<Screen>().SetResolution(1280, 720);
    auto* fps = CreateObject("FPS")->AddComponent<FPSDisplay>();
    // 300 frames are 6 s, time enough for the shown value to settle at the fixed step: 0.02 s is
    // 20 ms, or 1 / 0.02 = 50 frames a second.
    engine->StepFrames(300);
    EXPECT_EQ(fps->Text(), "20.0 ms (50 fps)");
    const GuiCommand* label = ImmediateGui::Current().Find("20.0 ms (50 fps)");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->rect, (Rect{600, 0, 1280, 14}));
    EXPECT_EQ(label->style.fontSize, 14);
    EXPECT_EQ(label->style.alignment, TextAnchor::UpperLeft);
}

TEST(Reset, TheRKeyPutsTheObjectBack) {
    TestEngine engine;
    SceneObject* dummy = CreateObject("Dummy");
    dummy->GetTransform().SetPosition({1, 2, 3});
    dummy->AddComponent<Reset>();
    engine->Step();
    dummy->GetTransform().SetPosition({9, 9, 9});
    dummy->GetTransform().SetEulerAngles({0, 90, 0});
    Input::Script().PressKey(KeyId::R);
    // A whole frame passes with the key down, so a reset on the press would already show in the
    // position.
    engine->Step();
    EXPECT_EQ(dummy->GetTransform().Position(), (Vector3{9, 9, 9}));  // on release, not on press
    Input::Script().ReleaseKey(KeyId::R);
    engine->Step();
    EXPECT_EQ(dummy->GetTransform().Position(), (Vector3{1, 2, 3}));
    EXPECT_NEAR(dummy->GetTransform().EulerAngles().y, 0, 1e-4);
}

TEST(SceneLoader, LoadsTheSceneOfTheButtonsIndex) {
    TestEngine engine;
    for (const char* name : {"A", "B", "C", "D", "E"})
        Scenes().RegisterScene(name, [](Scene&) {});
    auto* loader = CreateObject("Loader")->AddComponent<SceneLoader>();
    // Loading a scene would otherwise take the loader with it, and it is called again below.
    Scenes().KeepAcrossScenes(&loader->Object());
    // Indices count from 0 in order of registration, so 3 is the fourth scene, D.
    ASSERT_TRUE(loader->Object().CallNamed("LoadScene3"));
    engine->Step();
    EXPECT_EQ(Scenes().ActiveSceneName(), "D");
    loader->LoadScene0();
    engine->Step();
    EXPECT_EQ(Scenes().ActiveSceneName(), "A");
}

TEST(SettingButton, StepsThroughTheGraphicLevels) {
    TestEngine engine;
    UITestScreen screen;
    SceneObject* camera = CreateObject("Main Camera");
    camera->AddComponent<Camera>();
    auto* effect = camera->AddComponent<DistortionAndBloom>();
    TextLabel* label = UITestScreen::Label(screen.root, "Level", "");
    auto* button = CreateObject("Button", screen.root)->AddComponent<SettingButton>();
    button->Label = label->HandleOf<TextLabel>();
    engine->Step();
    EXPECT_EQ(label->Text(), "屌");
    struct Step {
        const char* word;
        float factor;
        bool bloom;
    };
    // The list ends on the word the button started with: three toggles go once round the levels.
    for (const Step& s : {Step{"普", 0.5f, true}, Step{"糞", 0.5f, false}, Step{"屌", 1, true}}) {
        button->Toggle();
        EXPECT_EQ(label->Text(), s.word);
        EXPECT_FLOAT_EQ(effect->resolutionFactor, s.factor);
        EXPECT_EQ(effect->useBloom, s.bloom);
    }
    // States outside the known levels, on either side, go to 0 on the next toggle.
    button->state = -1;
    button->Toggle();
    EXPECT_EQ(button->state, 0);
    button->state = 7;
    button->Toggle();
    EXPECT_EQ(button->state, 0);
}

TEST(TestFX, TogglesTheEffectsSwitchesAndLayers) {
    TestEngine engine;
    UITestScreen screen;
    SceneObject* stack = CreateObject("FXLayer", screen.root);
    auto layer = [&](const char* name) {
        SceneObject* o = CreateObject(name, stack);
        return o->AddComponent<TextureImage>()->HandleOf<TextureImage>();
    };
    auto* layers = stack->AddComponent<FXLayer>();
    layers->bloom = layer("Bloom");
    layers->distortion = layer("Distortion");
    layers->gussianBlur = layer("Blur");
    SceneObject* camera = CreateObject("Main Camera");
    camera->AddComponent<Camera>();
    auto* effect = camera->AddComponent<DistortionAndBloom>();
    SceneObject* boss = CreateObject("Boss");
    auto* test = CreateObject("TestFX")->AddComponent<TestFX>();
    test->DistortionAndBloom = effect->HandleOf<DistortionAndBloom>();
    test->Boss = boss->GetHandle();

    test->SetHalf();
    EXPECT_FLOAT_EQ(effect->resolutionFactor, 0.5f);
    test->Set1x();
    EXPECT_FLOAT_EQ(effect->resolutionFactor, 1);
    test->ToggleBloom();
    EXPECT_FALSE(effect->useBloom);
    EXPECT_FALSE(layers->bloom->Object().ActiveSelf());
    test->ToggleDistortion();
    EXPECT_FALSE(effect->useDistortion);
    EXPECT_FALSE(layers->distortion->Object().ActiveSelf());
    // A second toggle brings the layer back, so the method flips the current state instead of only
    // switching off.
    test->ToggleDistortion();
    EXPECT_TRUE(layers->distortion->Object().ActiveSelf());
    test->ToggleBlur();
    EXPECT_FALSE(FXLayer::IsEnableGussianBlur());
    test->ToggleBoss();
    EXPECT_FALSE(boss->ActiveSelf());
    test->ToggleScene();  // no scene object: nothing
}
