#include "game/services/ui/LoadingPanel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "game/services/BuiltInResources.h"
#include "game/services/ui/UITemplates.h"
#include "platform/engine/Resources.h"
#include "platform/engine/SceneManager.h"
#include "platform/testing/TestEngine.h"
#include "platform/testing/UITestScreen.h"
#include "platform/tween/Easing.h"
#include "platform/ui/WidgetPanel.h"

using namespace platform;
using platform::testing::TestEngine;
using platform::testing::UITestScreen;

namespace {

// Frames of 1/64 s, so that a 0.25 s fade is exactly 16 frames.
constexpr double kFrame = 1.0 / 64;

EngineOptions FrameOptions() {
    EngineOptions options;
    options.fixedStep = kFrame;
    return options;
}

// The busy overlay from the built-in template, hidden under a UI root.
struct Overlay {
    Overlay() {
        RegisterBuiltInResources(*engine);
        SceneObject* copy = Scenes().CloneObjectAsChild(
            *screen.root, *Resources::Current().LoadTemplate(UITemplates::kLoading));
        panel = copy->GetComponent<LoadingPanel>();
        engine->Step();
    }

    bool Shown() const { return panel->Object().ActiveInHierarchy(); }
    float Alpha() { return panel->myPanel()->Alpha(); }
    void Frames(int n) { engine->StepFrames(n); }
    // The alpha of a fade from `from` to `to` after `frames` of its `total`.
    static float Eased(float from, float to, int frames, int total) {
        return from + (to - from) * EaseFactor(kDefaultEase, static_cast<float>(frames) / total);
    }

    TestEngine engine{FrameOptions()};
    UITestScreen screen;
    LoadingPanel* panel = nullptr;
};

}  // namespace

TEST(LoadingPanel, OverlappingOpensHoldTheOverlayUpUntilTheLastClose) {
    Overlay o;
    EXPECT_FALSE(o.Shown());
    o.panel->Open();
    EXPECT_TRUE(o.Shown());
    EXPECT_FLOAT_EQ(o.Alpha(), 0);
    o.Frames(8);
    EXPECT_NEAR(o.Alpha(), Overlay::Eased(0, 1, 8, 16), 1e-5);  // the default easing, halfway
    o.panel->Open();                                            // already up: no second fade
    o.Frames(8);
    EXPECT_FLOAT_EQ(o.Alpha(), 1);
    EXPECT_FALSE(o.panel->IsFading());

    o.panel->Close();
    o.Frames(32);
    EXPECT_TRUE(o.Shown());
    EXPECT_FLOAT_EQ(o.Alpha(), 1);
    EXPECT_EQ(o.panel->openCounter, 1);

    o.panel->Close();
    o.Frames(8);
    EXPECT_NEAR(o.Alpha(), Overlay::Eased(1, 0, 8, 16), 1e-5);
    o.Frames(7);
    EXPECT_TRUE(o.Shown());
    o.Frames(1);  // 0.25 s
    EXPECT_FALSE(o.Shown());
    EXPECT_EQ(o.panel->openCounter, 0);
}

TEST(LoadingPanel, ClosesBeyondTheOpensChangeNothing) {
    Overlay o;
    o.panel->Close();
    EXPECT_EQ(o.panel->openCounter, 0);
    EXPECT_FALSE(o.panel->IsFading());
    o.Frames(20);
    EXPECT_FALSE(o.Shown());

    // A surplus close during the fade-out stays at 0 and starts the fade-out again from full alpha.
    o.panel->Open();
    o.Frames(16);
    o.panel->Close();
    o.Frames(8);
    ASSERT_LT(o.Alpha(), 1);
    o.panel->Close();
    EXPECT_EQ(o.panel->openCounter, 0);
    EXPECT_FLOAT_EQ(o.Alpha(), 1);
    o.Frames(8);
    EXPECT_TRUE(o.Shown());
    o.Frames(8);
    EXPECT_FALSE(o.Shown());

    // The next open fades in as usual.
    o.panel->Open();
    EXPECT_TRUE(o.Shown());
    EXPECT_EQ(o.panel->openCounter, 1);
}

TEST(LoadingPanel, AnOpenDuringTheFadeOutFadesBackInFromTheAlphaReached) {
    Overlay o;
    o.panel->Open();
    o.Frames(16);
    o.panel->Close();
    o.Frames(8);
    float reached = o.Alpha();
    ASSERT_GT(reached, 0);
    ASSERT_LT(reached, 1);

    o.panel->Open();
    EXPECT_FLOAT_EQ(o.Alpha(), reached);  // no jump
    // At the same speed as a whole fade: the rest of the way takes (1 - reached) of 0.25 s.
    int rest = static_cast<int>(std::ceil((1 - reached) * 16));
    o.Frames(rest);
    EXPECT_FLOAT_EQ(o.Alpha(), 1);
    EXPECT_FALSE(o.panel->IsFading());
    o.Frames(64);
    EXPECT_TRUE(o.Shown());  // the counter is 1: the overlay stays

    o.panel->Close();
    o.Frames(16);
    EXPECT_FALSE(o.Shown());
    EXPECT_EQ(o.panel->openCounter, 0);

    // A close during that fade-in fades out from full alpha, as every fade-out does.
    o.panel->Open();
    o.Frames(16);
    o.panel->Close();
    o.Frames(4);
    o.panel->Open();
    o.Frames(1);
    o.panel->Close();
    EXPECT_FLOAT_EQ(o.Alpha(), 1);
    o.Frames(16);
    EXPECT_FALSE(o.Shown());
}

TEST(LoadingPanel, WithoutAPanelItCountsButNeitherShowsNorHides) {
    TestEngine engine;
    SceneObject* object = CreateObject("Loading");
    object->SetActive(false);
    auto* panel = object->AddComponent<LoadingPanel>();
    panel->Open();
    EXPECT_EQ(panel->openCounter, 1);
    EXPECT_FALSE(object->ActiveSelf());
    EXPECT_TRUE(engine.Log().Contains(LogLevel::Warning, "Cannot find panel"));
    engine.Log().Clear();
    panel->Close();
    EXPECT_EQ(panel->openCounter, 0);
    EXPECT_TRUE(engine.Log().Contains(LogLevel::Warning, "Cannot find panel"));
}
