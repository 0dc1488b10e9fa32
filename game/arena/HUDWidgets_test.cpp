/*
 * Checks the combo counter, the battle tips and the floating damage numbers by building just the
 * objects each needs, stepping engine time and reading labels, positions and object lifetimes. A
 * TestEngine is made before any object, as the objects live in it. The two tests of floating
 * numbers share NumberScene, which leaves the call of Init to the test.
 */
#include <gtest/gtest.h>

#include "game/arena/ArenaMain.h"
#include "game/arena/BattleInfomation.h"
#include "game/arena/ComboManager.h"
#include "game/arena/UIDamageText.h"
#include "game/arena/UIGameRoom.h"
#include "game/services/BuiltInResources.h"
#include "game/services/ui/MsgBoxPanel.h"
#include "platform/engine/Camera.h"
#include "platform/engine/DistortionAndBloom.h"
#include "platform/engine/SceneManager.h"
#include "platform/testing/TestEngine.h"
#include "platform/ui/WidgetCamera.h"
#include "platform/ui/WidgetRoot.h"

namespace {

// Makes a child object with a text label and returns its handle, ready to be put into a widget's
// field.
platform::Handle<platform::TextLabel> Label(platform::SceneObject& parent, const char* name) {
    return platform::CreateObject(name, &parent)->AddComponent<platform::TextLabel>()->HandleOf<platform::TextLabel>();
}

TEST(HUDWidgets, TheComboCounterShowsFromTheSecondHitAndGoesFiveSecondsAfterTheLast) {
    platform::testing::TestEngine engine;
    auto* combo = platform::CreateObject("Combo")->AddComponent<ComboManager>();
    combo->Combo = Label(combo->Object(), "Combo");
    combo->DMG = Label(combo->Object(), "DMG");
    combo->Sprite = platform::CreateObject("Sprite", &combo->Object())->GetHandle();
    // Lets the component start, after which GetInstance is expected to return it.
    engine->Step();
    ASSERT_EQ(ComboManager::GetInstance(), combo);
    // Sprite, count and damage must all be active; EXPECT_FALSE alone would pass with just one of
    // them hidden.
    auto shown = [&] {
        return combo->Sprite->ActiveSelf() && combo->Combo->Object().ActiveSelf() && combo->DMG->Object().ActiveSelf();
    };
    EXPECT_FALSE(shown());

    combo->Hit(120);
    engine->StepSeconds(1);
    EXPECT_FALSE(shown()) << "a single hit is no combo";
    combo->Hit(30);
    engine->Step();
    EXPECT_TRUE(shown());
    // Both hits count, though they are a second apart: 2 hits and 120 + 30 = 150 damage.
    EXPECT_EQ(combo->Combo->Text(), "2");
    EXPECT_EQ(combo->DMG->Text(), "150");
    // By now 5.9 s have passed since the first hit but 4.9 s since the second, so the counter
    // staying up shows that each hit restarts the five seconds. The next 0.2 s go past the limit.
    engine->StepSeconds(4.9);
    EXPECT_TRUE(shown());
    engine->StepSeconds(0.2);
    EXPECT_FALSE(shown());
    EXPECT_EQ(combo->hits, 0);
    EXPECT_EQ(combo->dmg, 0);
}

TEST(HUDWidgets, BattleTipsComeAtMostOncePerSecondCountingKindsWithoutATip) {
    platform::testing::TestEngine engine;
    RegisterBuiltInResources(*engine);
    BattleInfomation::AddMessage(BattleInfomation::Event::EnemyDown, nullptr);  // no room screen: nothing
    // A call without a room screen must leave the time mark alone, or it would silence the next
    // real message.
    EXPECT_EQ(BattleInfomation::lastTime(), 0);

    platform::CreateObject("Room")->AddComponent<UIGameRoom>();
    platform::SceneObject* root = platform::CreateObject("Root");
    auto* arena = platform::CreateObject("ArenaMain")->AddComponent<ArenaMain>();
    arena->msgBoxPanel = platform::CreateObject("MsgBox", root)->AddComponent<MsgBoxPanel>()->HandleOf<MsgBoxPanel>();
    // Takes the clock more than a second past the mark of 0, so the first step below is not itself
    // dropped as too early.
    engine->StepSeconds(1.5);
    // Tips appear beside the message box under the root; the 1 taken off is the box itself.
    auto tips = [&] { return static_cast<int>(root->Children().size()) - 1; };

    struct Step {
        BattleInfomation::Event event;
        double wait;  // seconds stepped before it
        bool tip;
    };
    using Ev = BattleInfomation::Event;
    // The second EnemyDown comes 0.5 + 0.6 = 1.1 s after Break and is shown, so the dropped one
    // between them did not restart the second.
    for (const Step& s : {Step{Ev::Break, 0, false},        // no tip of its own, and still silences a second
                          Step{Ev::EnemyDown, 0.5, false},  // within the second: dropped
                          Step{Ev::EnemyDown, 0.6, true},   // positive
                          Step{Ev::AllyDown, 1.1, true},    // negative
                          Step{Ev::EnemySing, 0.2, false}}) {
        engine->StepSeconds(s.wait);
        // Counted after the wait, so that tips which vanish while time passes do not distort the
        // difference.
        const int before = tips();
        BattleInfomation::AddMessage(s.event, nullptr);
        EXPECT_EQ(tips() - before, s.tip ? 1 : 0) << static_cast<int>(s.event);
    }
}

// A main camera at the origin looking along +z, and a floating number with its label outside any pool.
struct NumberScene {
    platform::Camera* camera = nullptr;
    UIDamageText* number = nullptr;
    // With `uiCamera` the number hangs under a widget root, which brings the interface camera;
    // without it the parent is a plain object and there is none.
    explicit NumberScene(bool uiCamera) {
        platform::SceneObject* eye = platform::CreateObject("Main Camera");
        eye->SetTag(platform::Camera::kMainCameraTag);
        camera = eye->AddComponent<platform::Camera>();
        platform::SceneObject* page = uiCamera ? platform::WidgetRoot::Create("UI Root") : platform::CreateObject("Page");
        platform::SceneObject* made = platform::CreateObject("Number", page);
        made->AddComponent<platform::TextLabel>();
        number = made->AddComponent<UIDamageText>();
    }
};

TEST(HUDWidgets, AFloatingNumberCountsUpToItsValueAndGoesWithItsPointAfterASecond) {
    platform::testing::TestEngine engine;
    NumberScene scene(true);
    engine->Step();
    scene.number->Init({0, 1, 10}, scene.camera, 1234, UIDamageText::Red);
    platform::TextLabel* label = scene.number->Label.Get();
    EXPECT_EQ(label->GetColor(), UIDamageText::Red);
    // Kept as a handle because it turns false once the object is destroyed, which the end of the
    // test checks.
    platform::Handle<platform::SceneObject> follow = scene.number->followObject;
    ASSERT_TRUE(follow);
    EXPECT_EQ(follow->GetTransform().Position(), (platform::Vector3{0, 1, 10}));

    engine->StepSeconds(0.125);
    // 617 is half of 1234, so the count takes 0.25 s in all; the tolerance of 82 (1234 / 15, whole
    // numbers) allows for the frame it is read in.
    EXPECT_NEAR(std::stoi(label->Text()), 617, 1234 / 15) << "halfway through the count";
    engine->StepSeconds(0.15);
    EXPECT_EQ(label->Text(), "1234");
    // 0.125 + 0.15 + 0.65 = 0.925 s so far; the last 0.1 s below takes it past the one second.
    engine->StepSeconds(0.65);
    EXPECT_EQ(label->Text(), "1234") << "held until it goes";
    platform::Handle<platform::SceneObject> self = scene.number->Object().GetHandle();
    engine->StepSeconds(0.1);
    EXPECT_FALSE(self) << "outside a pool the number is destroyed";
    EXPECT_FALSE(follow) << "and its follow point with it";
}

TEST(HUDWidgets, AFloatingNumberSitsOverItsPointOnTheInterfaceWhateverTheEffectLayersScale) {
    struct Case {
        const char* what;
        float factor;  // of an effect layer on the main camera; 0 for none
        bool layerOn;
        platform::Vector3 point;
        bool uiCamera;
        bool atOrigin;
    };
    // Off the centre in x and y, so that a wrong scale would shift the result instead of leaving
    // it at the middle.
    const platform::Vector3 ahead{2, -1, 10};
    for (const Case& c : {Case{"no effect layer", 0, false, ahead, true, false},
                          Case{"a half-size effect layer", 0.5f, true, ahead, true, false},
                          Case{"a quarter-size effect layer", 0.25f, true, ahead, true, false},
                          Case{"an effect layer switched off", 0.5f, false, ahead, true, false},
                          Case{"a point behind the camera", 0, false, {2, -1, -10}, true, true},
                          Case{"no interface camera", 0, false, ahead, false, true}}) {
        // A fresh engine for each case, so no camera or layer carries over.
        platform::testing::TestEngine engine;
        NumberScene scene(c.uiCamera);
        // Where the point shows on the screen, before any effect layer renders the camera smaller.
        const platform::Vector3 screen = scene.camera->WorldToScreenPoint(c.point);
        if (c.factor > 0) {
            auto* layer = scene.camera->Object().AddComponent<platform::DistortionAndBloom>();
            layer->resolutionFactor = c.factor;
            layer->UpdateImages();
            // Proves the layer really shrinks the camera: 640 pixels wide at 0.5 and 320 at 0.25.
            ASSERT_EQ(scene.camera->PixelWidth(), static_cast<int>(1280 * c.factor)) << c.what;
            if (!c.layerOn) layer->SetEnabled(false);
        }
        // Starts away from the origin, so the cases that expect the origin show that the number
        // was moved there.
        scene.number->GetTransform().SetPosition({7, 7, 7});
        scene.number->Init(c.point, scene.camera, 10, UIDamageText::White);
        engine->Step();
        platform::Vector3 expected{};
        if (!c.atOrigin) {
            platform::Vector3 onInterface = platform::WidgetCamera::Main()->ScreenToWorldPoint(screen);
            // The interface is flat: the screen point gives x and y, and z is always 0.
            expected = {onInterface.x, onInterface.y, 0};
        }
        const platform::Vector3 at = scene.number->GetTransform().Position();
        EXPECT_NEAR(at.x, expected.x, 1e-3f) << c.what;
        EXPECT_NEAR(at.y, expected.y, 1e-3f) << c.what;
        EXPECT_EQ(at.z, 0) << c.what;
    }
}

}  // namespace
