/*
 * Checks the spinner's waves over time and the ring that SetupCircle lays out. The overlay test
 * clones the built-in template, opens it and records the frame at which each dot starts to grow;
 * the others build small spinners by hand and call SetupCircle themselves. Tests that check the
 * pulse use frames of 1/64 s, which makes the pulse's parts whole numbers of frames.
 */
#include "game/services/ui/LoadingAnimation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/services/BuiltInResources.h"
#include "game/services/ui/LoadingPanel.h"
#include "game/services/ui/UITemplates.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/testing/TestEngine.h"
#include "platform/testing/UITestScreen.h"

using namespace platform;
using platform::testing::TestEngine;
using platform::testing::UITestScreen;

namespace {

// 1/64 is exact in binary, so adding up frames brings no rounding: 0.125 s is 8 frames and a
// second is 64.
EngineOptions SixtyFourthFrames() {
    EngineOptions options;
    options.fixedStep = 1.0 / 64;
    return options;
}

// A spinner of `widgets` dots 10 high, the first of them the dot template.
LoadingAnimation* Spinner(int widgets) {
    SceneObject* spinner = CreateObject("Spinner");
    auto* animation = spinner->AddComponent<LoadingAnimation>();
    // With 0 widgets there are neither children nor a template; SetupCircle looks at the children
    // first, so that case meets the "ballSprite" warning.
    for (int i = 0; i < widgets; ++i) {
        AtlasImage* dot = UITestScreen::Sprite(spinner, "Dot" + std::to_string(i), 1, {10, 10});
        if (i == 0) animation->circleMaterial = dot->HandleOf<WidgetBase>();
    }
    return animation;
}

// A destroyed dot is listed as "(gone)", so a comparison fails readably instead of dereferencing a
// dead handle.
std::vector<std::string> Names(const LoadingAnimation& a) {
    std::vector<std::string> names;
    for (auto& dot : a.circleList)
        names.push_back(dot ? dot->Object().Name() : "(gone)");
    return names;
}

}  // namespace

TEST(LoadingAnimation, TheOverlaysSpinnerWavesOnItsFirstFrameAndEverySecond) {
    TestEngine engine(SixtyFourthFrames());
    // The template has to be registered before LoadTemplate can find it below.
    RegisterBuiltInResources(*engine);
    UITestScreen screen;
    SceneObject* overlay =
        Scenes().CloneObjectAsChild(*screen.root, *Resources::Current().LoadTemplate(UITemplates::kLoading));
    auto* spinner = overlay->GetComponentInChildren<LoadingAnimation>(true);
    ASSERT_NE(spinner, nullptr);
    ASSERT_EQ(spinner->circleList.size(), 12u);
    EXPECT_EQ(Names(*spinner).front(), "1");
    EXPECT_EQ(Names(*spinner).back(), "12");

    // Opening activates the overlay, and enabling the spinner fills its timer, so the first wave
    // falls on frame 1.
    overlay->GetComponent<LoadingPanel>()->Open();
    // Frames at which each dot begins to grow, over two seconds.
    std::vector<std::vector<int>> starts(12);
    // Whether each dot was enlarged on the frame before; a start is noted only on the change from
    // resting to enlarged, not on every enlarged frame.
    std::vector<bool> grown(12, false);
    for (int frame = 1; frame <= 128; ++frame) {
        engine->Step();
        for (int i = 0; i < 12; ++i) {
            // The small margin keeps rounding around the resting scale from counting as growth.
            bool big = spinner->circleList[i]->GetTransform().LocalScale().x > 1 + 1e-6f;
            if (big && !grown[i]) starts[i].push_back(frame);
            grown[i] = big;
        }
        // The first dot's pulse: up in 0.125 s, held 0.125 s, down in 0.125 s.
        float first = spinner->circleList[0]->GetTransform().LocalScale().x;
        // Frame 12 lies in the middle of the hold, and by frame 24 (0.375 s) the shrinking is
        // over.
        if (frame == 12) {
            EXPECT_FLOAT_EQ(first, 1.25f);
        }
        if (frame == 24) {
            EXPECT_FLOAT_EQ(first, 1);
        }
    }
    // The last dot starts at frames 45 and 109, and a third wave would begin at 129, so 128 frames
    // hold exactly two starts per dot.
    for (int i = 0; i < 12; ++i)  // 0.0625 s (4 frames) apart; the next wave 1 s (64 frames) later
        EXPECT_EQ(starts[i], (std::vector<int>{1 + 4 * i, 65 + 4 * i})) << i;
}

TEST(LoadingAnimation, SetupCircleFillsNamesAndPlacesTheRing) {
    TestEngine engine;
    LoadingAnimation* a = Spinner(3);
    a->circleAmount = 5;
    a->SetupCircle();
    EXPECT_EQ(Names(*a), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(a->Object().GetTransform().ChildCount(), 5);  // two copies of the dot template
    EXPECT_FLOAT_EQ(a->loadingRadius, 30);                  // three times the dots' height
    for (int i = 0; i < 5; ++i) {
        Vector3 p = a->circleList[i]->GetTransform().LocalPosition();
        float angle = 72.0f * i * kDeg2Rad;
        EXPECT_NEAR(p.x, 30 * std::cos(angle), 1e-4) << i;
        EXPECT_NEAR(p.y, 30 * std::sin(angle), 1e-4) << i;
        EXPECT_EQ(a->circleList[i]->GetTransform().LocalScale(), Vector3::One()) << i;
    }

    // Fewer wanted than listed: the first ones go, the rest keep their names and close the ring.
    a->circleAmount = 3;
    // All five dots are living, so two are surplus and leave from the front. The radius is already
    // above 0 and stays 30.
    a->SetupCircle();
    EXPECT_EQ(Names(*a), (std::vector<std::string>{"3", "4", "5"}));
    // Destruction waits for the end of the frame, so the child count drops only after a step.
    engine->Step();
    EXPECT_EQ(a->Object().GetTransform().ChildCount(), 3);
    // Three dots stand 120 degrees apart, which puts the second at x = -15.
    EXPECT_NEAR(a->circleList[1]->GetTransform().LocalPosition().x, 30 * std::cos(120 * kDeg2Rad), 1e-4);
}

TEST(LoadingAnimation, SetupCircleMendsItsSettingsOrRefusesWithoutDots) {
    TestEngine engine;
    LoadingAnimation* a = Spinner(2);
    // A radius above 0 is kept, while the speeds set below are out of range and get replaced.
    a->loadingRadius = 7;
    a->rotateSpeed = 0;
    a->scaleSpeed = -1;
    a->defaultScaleSize = 2;
    a->SetupCircle();
    EXPECT_FLOAT_EQ(a->loadingRadius, 7);
    EXPECT_FLOAT_EQ(a->rotateSpeed, 1);
    EXPECT_FLOAT_EQ(a->scaleSpeed, 0.25f);
    // The default scale of 2 is above the peak of 1.25, so the peak becomes 2 + 0.5.
    EXPECT_FLOAT_EQ(a->tweenScaleSize, 2.5f);
    EXPECT_EQ(a->circleList[0]->GetTransform().LocalScale(), (Vector3{2, 2, 2}));

    struct Case {
        int widgets;
        bool withTemplate;
        const char* warning;
    };
    // Both cases write to the same log; their warnings differ, so the first cannot satisfy the
    // second.
    for (Case c : {Case{0, true, "\"ballSprite\" cannot be empty!"},
                   Case{2, false, "\"circleMaterial\" cannot be null."}}) {
        LoadingAnimation* refused = Spinner(c.widgets);
        if (!c.withTemplate) refused->circleMaterial = nullptr;
        refused->SetupCircle();
        EXPECT_TRUE(engine.Log().Contains(LogLevel::Warning, c.warning)) << c.warning;
        EXPECT_TRUE(refused->circleList.empty()) << c.warning;
        // A radius still at 0 shows that the refusal came before the settings were mended.
        EXPECT_FLOAT_EQ(refused->loadingRadius, 0) << c.warning;
    }
}

TEST(LoadingAnimation, ASingleDotPulsesAtOnceAndWarnsOnce) {
    TestEngine engine(SixtyFourthFrames());
    UITestScreen screen;
    LoadingAnimation* a = Spinner(1);
    // Left at its default of 12, SetupCircle would clone eleven more dots.
    a->circleAmount = 1;
    a->SetupCircle();
    ASSERT_EQ(a->circleList.size(), 1u);
    engine->StepFrames(4);  // a wave at the first frame: the dot grows without delay
    EXPECT_GT(a->circleList[0]->GetTransform().LocalScale().x, 1.0f);
    // Waves fall on frames 1, 65 and 129, all of them without a group, yet the warning is logged
    // once.
    engine->StepSeconds(2);  // two more waves
    EXPECT_EQ(engine.Log().Count("LoadingAnimation: fewer than two dots; the wave has no delays"), 1);
}
