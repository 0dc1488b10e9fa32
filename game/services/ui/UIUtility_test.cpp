/*
 * Runs the pop-in animations and tip banners in a test engine whose time the driver moves forward.
 * The tests build a fresh Screen, start an animation or tip, then read scale, alpha, shown texts
 * and the audio log at chosen moments before and after the expected end. Null parents, null
 * objects and a replaced template cover the paths where nothing, or a plain banner, appears.
 */
#include "game/services/ui/UIUtility.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/services/BuiltInResources.h"
#include "game/services/ui/TipObject.h"
#include "game/services/ui/UITemplates.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/testing/TestEngine.h"
#include "platform/testing/UITestScreen.h"
#include "platform/ui/FadeTween.h"
#include "platform/ui/ScaleTween.h"
#include "platform/ui/UIDriver.h"

using namespace platform;
using platform::testing::TestEngine;
using platform::testing::UITestScreen;

namespace {

struct Screen {
    // The body runs after the members are built, so the engine exists by the time the templates
    // are registered in it.
    Screen() { RegisterBuiltInResources(*engine); }

    // Clips are logged without their folder: a play of "SFX/connect" is counted under "connect".
    int Plays(const std::string& clip) {
        const auto& log = AudioSystem::Of(*engine).PlayLog();
        return static_cast<int>(
            std::count_if(log.begin(), log.end(), [&](const PlayRecord& r) { return r.clipName == clip; }));
    }
    // A window: a panel-less frame with a label on it.
    SceneObject* Window() {
        AtlasImage* frame = UITestScreen::Sprite(screen.root, "Window", 1, {400, 300});
        UITestScreen::Label(&frame->Object(), "Text", "內容", 2);
        return &frame->Object();
    }

    // The driver is initialised from the engine, so the engine has to stay declared before it;
    // members are built in this order and destroyed in reverse.
    TestEngine engine;
    UITestScreen screen;
    UIDriver driver{*engine};
};

}  // namespace

TEST(UIUtility, PopInsStartSmallAndEndAtFullSizeAfterTheirTime) {
    struct Case {
        const char* name;
        void (*popIn)(SceneObject*, float, const std::string&);
        Vector3 startScale;
        float startAlpha;
    };
    // PopUpZ has no fade, so its window is expected at alpha 1 from the start, where PopUp begins
    // at 0.
    for (Case c : {Case{"PopUp", &UIUtility::PopUp, Vector3::Zero(), 0},
                   Case{"PopUpZ", &UIUtility::PopUpZ, Vector3{1, 0, 1}, 1}}) {
        Screen s;
        SceneObject* window = s.Window();
        auto* frame = window->GetComponent<WidgetBase>();
        c.popIn(window, 0.15f, "SFX/connect");
        EXPECT_EQ(window->GetTransform().LocalScale(), c.startScale) << c.name;
        EXPECT_FLOAT_EQ(frame->Alpha(), c.startAlpha) << c.name;
        // Half of the 0.15 s. Only y is checked, since it is the axis that starts at zero in both
        // variants, and only loosely, so the test does not depend on the exact shape of the curve.
        s.driver.Wait(0.075);
        Vector3 half = window->GetTransform().LocalScale();
        EXPECT_GT(half.y, 0) << c.name;
        EXPECT_LT(half.y, 1) << c.name;
        // 0.075 + 0.08 = 0.155 s, just past the end of the animation.
        s.driver.Wait(0.08);
        EXPECT_EQ(window->GetTransform().LocalScale(), Vector3::One()) << c.name;
        EXPECT_FLOAT_EQ(frame->Alpha(), 1) << c.name;
        EXPECT_EQ(s.Plays("connect"), 1) << c.name;

        // Popping in again replaces the tweeners instead of adding more; no sound named, none played.
        c.popIn(window, 0.1f, "");
        // Replaced tweeners are only disabled at first and leave the object when the frame ends,
        // so the counts below need a finished frame.
        s.engine->Step();
        EXPECT_EQ(window->GetComponents<ScaleTween>().size(), 1u) << c.name;
        // At most one rather than exactly one, because PopUpZ adds no FadeTween.
        EXPECT_LE(window->GetComponents<FadeTween>().size(), 1u) << c.name;
        s.driver.Wait(0.1);
        EXPECT_EQ(window->GetTransform().LocalScale(), Vector3::One()) << c.name;
        EXPECT_EQ(s.Plays("connect"), 1) << c.name;
    }
}

TEST(UIUtility, FadeInRunsFromItsStartToOpaqueAndReplacesARunningFade) {
    Screen s;
    SceneObject* window = s.Window();
    auto* frame = window->GetComponent<WidgetBase>();
    UIUtility::FadeIn(window, 0, 1, "");
    s.driver.Wait(0.5);
    // Cuts into the one-second fade halfway. Had the old tweener kept running, it would go on
    // writing its own alpha against the new one.
    UIUtility::FadeIn(window, 0.5f, 0.2f, "SFX/ok");
    EXPECT_FLOAT_EQ(frame->Alpha(), 0.5f);
    s.engine->Step();  // the tweener takes its start time
    s.driver.Wait(0.1);
    // Half of the 0.2 s fade from 0.5 to 1: 0.5 + 0.5 * 0.5 = 0.75. The tolerance allows for time
    // advancing in whole frames.
    EXPECT_NEAR(frame->Alpha(), 0.75f, 0.02f);
    s.driver.Wait(0.1);
    EXPECT_FLOAT_EQ(frame->Alpha(), 1);
    EXPECT_EQ(window->GetComponents<FadeTween>().size(), 1u);
    EXPECT_EQ(s.Plays("ok"), 1);

    // Nothing to animate: nothing happens.
    UIUtility::PopUp(nullptr, 0.15f, "SFX/connect");
    UIUtility::PopUpZ(nullptr, 0.15f, "SFX/connect");
    UIUtility::FadeIn(nullptr, 0, 0.15f, "SFX/connect");
    // Still zero although a sound was named: the null check comes before the sound is played.
    EXPECT_EQ(s.Plays("connect"), 0);
}

TEST(UIUtility, TipsShowTheirTextsUnderTheParentAndRemoveThemselves) {
    struct Case {
        SceneObject* (*tip)(const std::string&, const std::string&, Transform*);
        const char* copyName;
    };
    for (Case c : {Case{&UIUtility::Tip, "Tips(Clone)"}, Case{&UIUtility::TipNegative, "TipsN(Clone)"}}) {
        Screen s;
        SceneObject* layer = UITestScreen::Panel(s.screen.root, "Layer", 0);
        // The parent is moved and scaled so that the checks of local position and scale mean
        // something: a copy that kept its world placement would not read zero and one here.
        layer->GetTransform().SetLocalPosition(Vector3{0, 200, 0});
        layer->GetTransform().SetLocalScale(Vector3{2, 2, 2});
        SceneObject* tip = c.tip("出擊", "MISSION START", &layer->GetTransform());
        ASSERT_NE(tip, nullptr) << c.copyName;
        EXPECT_EQ(tip->Name(), c.copyName);
        EXPECT_EQ(tip->Parent(), layer);
        EXPECT_EQ(tip->GetTransform().LocalPosition(), Vector3::Zero());
        // The handle turns false once the object is gone, so it can be asked after the tip has
        // ended; the raw pointer must not be used by then.
        Handle<SceneObject> kept = tip->GetHandle();
        s.driver.Wait(0.5);
        EXPECT_EQ(tip->GetTransform().LocalScale(), Vector3::One()) << c.copyName;
        UIScreenDump dump = s.driver.Dump();
        EXPECT_TRUE(dump.ShowsText("出擊")) << c.copyName;
        EXPECT_TRUE(dump.ShowsText("MISSION START")) << c.copyName;

        // It stays a while, fades out and ends itself.
        s.driver.Wait(UITemplates::kTipShowSeconds + UITemplates::kTipFadeSeconds - 0.5 - 0.1);
        // The wait was 1.8 + 0.4 - 0.5 - 0.1 = 1.6 s, which puts the tip at 2.1 s of its 2.2 s.
        // The next 0.2 s carry it past the end.
        EXPECT_TRUE(kept) << c.copyName;
        s.driver.Wait(0.2);
        EXPECT_FALSE(kept) << c.copyName;
        EXPECT_FALSE(s.driver.Dump().ShowsText("出擊")) << c.copyName;
    }
}

TEST(UIUtility, ATipTemplateWithoutATipObjectShowsItsOwnTexts) {
    Screen s;
    // Registering under the same path takes the place of the built-in banner, so Tip clones this
    // one, which has no TipObject to receive the texts.
    Resources::Current().RegisterTemplate(UIUtility::kTipsTemplate, [](SceneManager& scenes) {
        auto banner = scenes.CreateTemplate("Plain");
        banner->AddComponent<WidgetPanel>()->SetDepth(60);
        UITestScreen::Label(banner.get(), "Own", "固定文字", 1);
        return banner;
    });
    SceneObject* tip = UIUtility::Tip("出擊", "MISSION START", &s.screen.root->GetTransform());
    ASSERT_NE(tip, nullptr);
    s.engine->Step();
    EXPECT_TRUE(s.driver.Dump().ShowsText("固定文字"));
    EXPECT_FALSE(s.driver.Dump().ShowsText("出擊"));

    // No parent, or no template: no tip, and a warning.
    EXPECT_EQ(UIUtility::TipNegative("a", "b", nullptr), nullptr);
    // A null template under the path makes the load come back empty, which reaches the second
    // guard in MakeTip; the call before stopped at the missing parent.
    Resources::Current().RegisterTemplate(UIUtility::kTipsNegativeTemplate, std::shared_ptr<SceneObject>());
    EXPECT_EQ(UIUtility::TipNegative("a", "b", &s.screen.root->GetTransform()), nullptr);
    EXPECT_TRUE(s.engine.Log().AnyContains("[UI] TipsN"));
}
