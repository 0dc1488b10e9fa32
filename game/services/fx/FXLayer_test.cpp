/*
 * Checks the full-screen layer stack and several small scene effects by building a scene in a
 * fresh TestEngine per test, running frames with Step or StepFrames and then reading back widgets,
 * materials or lighting. The FXLayer tests act through its static functions, which find the stack
 * by themselves, while LayerStack keeps a direct pointer to the same component so that results can
 * be inspected. Some checks follow a call at once and others follow a Step; that difference
 * matters, because it separates what a call does immediately from what the next frame does.
 */
#include "game/services/fx/FXLayer.h"

#include <gtest/gtest.h>

#include "game/services/fx/BackgroundData.h"
#include "game/services/fx/HotelController.h"
#include "game/services/fx/TextureClipAdder.h"
#include "game/services/fx/UVscroll.h"
#include "platform/engine/Camera.h"
#include "platform/engine/DistortionAndBloom.h"
#include "platform/engine/SceneLighting.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Screen.h"
#include "platform/testing/TestEngine.h"
#include "platform/testing/UITestScreen.h"
#include "platform/ui/TextureImage.h"

using namespace platform;
using platform::testing::TestEngine;
using platform::testing::UITestScreen;

namespace {

// A quarter second is exact in binary floating point, so frame times add up without rounding and
// the scroll test can compare offsets for equality.
EngineOptions QuarterSecondFrames() {
    EngineOptions options;
    options.fixedStep = 0.25;
    return options;
}

// The layer stack: eight screen-anchored textures under a UI root, all hidden.
struct LayerStack {
    // Options is static because it runs in the initializer list, before the members exist. The
    // default frame suits tests that don't depend on elapsed time; the motion-blur test passes
    // 0.25.
    explicit LayerStack(double frame = 1.0 / 60) : engine(Options(frame)) {
        // Width and height differ so that a margin taken from the wrong side of the screen gives a
        // wrong number in the motion-blur test.
        engine->Single<Screen>().SetResolution(1000, 2000);
        SceneObject* stack = CreateObject("FXLayer", screen.root);
        // Builds one hidden layer anchored to the screen root. Starting inactive means that a
        // layer found active later was switched on by the code under test.
        auto layer = [&](const char* name) {
            SceneObject* o = CreateObject(name, stack);
            auto* tex = o->AddComponent<TextureImage>();
            tex->SetAnchor(screen.root);
            o->SetActive(false);
            return tex->HandleOf<TextureImage>();
        };
        fx = stack->AddComponent<FXLayer>();
        fx->color = layer("Color");
        fx->bloom = layer("Bloom");
        fx->bloomMulti = layer("BloomMulti");
        fx->distortion = layer("Distortion");
        fx->motionBlur = layer("MotionBlur");
        fx->motionBlur2 = layer("MotionBlur2");
        fx->motionBlur3 = layer("MotionBlur3");
        fx->gussianBlur = layer("GussianBlur");
        // Runs a first frame with all eight handles already set, so tests begin with a stack that
        // the static functions can find.
        engine->Step();
    }
    static EngineOptions Options(double frame) {
        EngineOptions options;
        options.fixedStep = frame;
        return options;
    }
    // Reads the object's own switch, which is what the tests toggle, regardless of whether its
    // parents are active.
    static bool Shown(const Handle<TextureImage>& layer) { return layer->Object().ActiveSelf(); }

    // Declared before the screen, so the engine is constructed first and destroyed last; keep this
    // order, since the screen's objects live in the engine.
    TestEngine engine;
    UITestScreen screen;
    FXLayer* fx = nullptr;
};

// Gives a new texture on each call, so comparing pointers tells exactly which picture a layer
// holds.
RenderTexturePtr Picture() {
    return std::make_shared<RenderTexture>(8, 8);
}

}  // namespace

// An engine is running but holds no FXLayer, so ins() answers null. Setters must then return
// quietly for null and non-null textures alike, and both queries must answer false.
TEST(FXLayer, EveryOperationIsSilentWithoutALayerStack) {
    TestEngine engine;
    EXPECT_EQ(FXLayer::ins(), nullptr);
    FXLayer::SetBackLayer(Picture());
    FXLayer::SetBloomLayer(Picture());
    FXLayer::SetDistortionLayer(nullptr);
    FXLayer::SetGussianBlurLayer(Picture());
    FXLayer::EnableMotionBlur(1);
    EXPECT_FALSE(FXLayer::IsEnableMotionBlur());
    EXPECT_FALSE(FXLayer::IsEnableGussianBlur());
}

// Follows textures from the static setters to the widgets. One back-layer picture also reaches the
// motion-blur copies, and one bloom picture serves both bloom layers.
TEST(FXLayer, LayersShowWhatTheyAreGivenAndHideWithoutIt) {
    LayerStack l;
    RenderTexturePtr scene = Picture(), bloom = Picture(), distortion = Picture(), blur = Picture();
    FXLayer::SetBackLayer(scene);
    EXPECT_EQ(l.fx->color->RenderImage(), scene);
    EXPECT_EQ(l.fx->motionBlur3->RenderImage(), scene);
    EXPECT_FALSE(LayerStack::Shown(l.fx->color));  // visibility left alone

    FXLayer::SetBloomLayer(bloom);
    FXLayer::SetDistortionLayer(distortion);
    FXLayer::SetGussianBlurLayer(blur);
    EXPECT_TRUE(LayerStack::Shown(l.fx->bloom) && LayerStack::Shown(l.fx->bloomMulti) &&
                LayerStack::Shown(l.fx->distortion));
    EXPECT_TRUE(FXLayer::IsEnableGussianBlur());
    EXPECT_EQ(l.fx->bloomMulti->RenderImage(), bloom);

    // Null hides all of these layers, but what happens to the old texture differs: bloom and
    // Gaussian blur keep theirs, while distortion drops its own.
    FXLayer::SetBloomLayer(nullptr);
    FXLayer::SetDistortionLayer(nullptr);
    FXLayer::SetGussianBlurLayer(nullptr);
    EXPECT_FALSE(LayerStack::Shown(l.fx->bloom) || LayerStack::Shown(l.fx->bloomMulti) ||
                 LayerStack::Shown(l.fx->distortion));
    EXPECT_EQ(l.fx->bloom->RenderImage(), bloom);         // kept
    EXPECT_EQ(l.fx->distortion->RenderImage(), nullptr);  // cleared
    EXPECT_EQ(l.fx->gussianBlur->RenderImage(), blur);
    EXPECT_FALSE(FXLayer::IsEnableGussianBlur());
}

// Traces the countdown in quarter-second frames. A frame draws with the time left before its own
// share is taken off, so the first step works with 1 and the third with 0.5. Both checked states
// fit b = 1.5 x time, a first-copy scale of b / 10, and an alpha of b / 2 that stops at 0.5: b =
// 1.5 gives 0.5, b = 0.75 gives 0.375.
TEST(FXLayer, MotionBlurGrowsWithTheTimeLeftAndFades) {
    LayerStack l(0.25);
    FXLayer::EnableMotionBlur(1);
    EXPECT_TRUE(FXLayer::IsEnableMotionBlur());
    l.engine->Step();  // t = 1: b = 1.5
    EXPECT_FLOAT_EQ(l.fx->motionBlur->Alpha(), 0.5f);
    // Anchor scale 0.15: 0.15 x 0.15 of the screen beyond each side.
    EXPECT_NEAR(l.fx->motionBlur->topAnchor.absolute, 0.0225f * 2000, 1e-3);
    EXPECT_NEAR(l.fx->motionBlur->leftAnchor.absolute, -0.0225f * 1000, 1e-3);
    EXPECT_NEAR(l.fx->motionBlur3->rightAnchor.absolute, 0.15f * 0.9f * 1000, 1e-3);
    // The left and right sides each move out by 0.0225 x 1000 = 22.5, which adds 45 to the root's
    // width of 720.
    EXPECT_EQ(l.fx->motionBlur->Width(), 720 + 45);  // placed by its anchors
    l.engine->StepFrames(2);                         // t = 0.5: b = 0.75
    EXPECT_FLOAT_EQ(l.fx->motionBlur->Alpha(), 0.375f);
    EXPECT_NEAR(l.fx->motionBlur->bottomAnchor.absolute, -0.15f * 0.075f * 2000, 1e-3);
    // The fourth step works with 0.25 and the fifth with 0, so the layer is hidden by now and the
    // time has settled at exactly zero.
    l.engine->StepFrames(2);
    EXPECT_FALSE(FXLayer::IsEnableMotionBlur());
    EXPECT_FLOAT_EQ(l.fx->motionBlurTime, 0);

    // A zero duration still activates the layer at once; hiding is left to the next frame's
    // update.
    FXLayer::EnableMotionBlur(0);  // shown for one frame
    EXPECT_TRUE(FXLayer::IsEnableMotionBlur());
    l.engine->Step();
    EXPECT_FALSE(FXLayer::IsEnableMotionBlur());
}

// Joins the camera effect to the layer stack: the effect produces the images, and its graphic
// level decides which layers are shown and at what size.
TEST(FXLayer, TheGraphicLevelsOfTheCameraEffectDecideTheLayers) {
    LayerStack l;
    SceneObject* camera = CreateObject("Main Camera");
    camera->AddComponent<Camera>();
    auto* effect = camera->AddComponent<DistortionAndBloom>();
    l.engine->Step();
    EXPECT_EQ(l.fx->color->RenderImage(), effect->SceneImage());  // handed over at every repaint

    // No Step comes between the level change and the checks, so the call itself has to feed and
    // show the layers.
    DistortionAndBloom::SetGraphicLevel(1);
    EXPECT_FLOAT_EQ(effect->resolutionFactor, 0.5f);
    EXPECT_FALSE(effect->highQuality);
    EXPECT_TRUE(LayerStack::Shown(l.fx->bloom) && LayerStack::Shown(l.fx->distortion) &&
                FXLayer::IsEnableGussianBlur());
    EXPECT_EQ(l.fx->gussianBlur->RenderImage(), effect->BlurImage());
    // The 1000-pixel width at factor 0.5 is 500, and the integer division by 8 gives 62.
    EXPECT_EQ(effect->BlurImage()->Width(), 500 / 8);

    DistortionAndBloom::SetGraphicLevel(2);
    EXPECT_FALSE(LayerStack::Shown(l.fx->bloom) || LayerStack::Shown(l.fx->distortion) ||
                 FXLayer::IsEnableGussianBlur());
    l.engine->Step();
    EXPECT_FALSE(LayerStack::Shown(l.fx->bloom));  // bloom off: the repaint keeps it hidden

    // Level 2 left bloom off, so useBloom still being false shows that the out-of-range level was
    // ignored.
    DistortionAndBloom::SetGraphicLevel(7);  // no such level: nothing changes
    EXPECT_FALSE(effect->useBloom);
    DistortionAndBloom::SetGraphicLevel(0);
    EXPECT_FLOAT_EQ(effect->resolutionFactor, 1);
    EXPECT_TRUE(effect->highQuality && effect->antiFlicker && effect->useBloom);
    EXPECT_EQ(l.fx->bloom->RenderImage()->Width(), 256);
}

// The component applies its settings when it is enabled. It is therefore added to an inactive
// object, giving the test time to set the skybox before activation. Fog starts as true to prove
// that a zero Fog value turns it off.
TEST(BackgroundData, SetsTheEnvironmentWhenEnabled) {
    TestEngine engine;
    SceneLighting& env = SceneLighting::Current();
    env.fog = true;
    SceneObject* stage = CreateObject("Stage");
    stage->SetActive(false);
    auto* data = stage->AddComponent<BackgroundData>();
    data->SkyboxMat = Material::Create("Skybox/6 Sided");
    stage->SetActive(true);
    EXPECT_FALSE(env.fog);  // Fog 0: off, whatever the scene had
    EXPECT_EQ(env.skybox, data->SkyboxMat);
    EXPECT_EQ(env.ambientMode, AmbientMode::Flat);
    EXPECT_EQ(env.ambientLight, (Color{0, 0, 0.05f, 1}));

    // These values change while the object is active, so it is switched off and on again to have
    // them applied. A nonzero Fog turns fog on and also becomes the density, while FogDistance
    // becomes the far end.
    data->Fog = 0.02f;
    data->FogDistance = 80;
    data->FogColor = {0.5f, 0.6f, 0.7f, 1};
    stage->SetActive(false);
    stage->SetActive(true);
    EXPECT_TRUE(env.fog);
    EXPECT_EQ(env.fogMode, FogMode::Linear);
    EXPECT_FLOAT_EQ(env.fogStartDistance, 15);
    EXPECT_FLOAT_EQ(env.fogEndDistance, 80);
    EXPECT_FLOAT_EQ(env.fogDensity, 0.02f);
}

// Uses the component's default speed: after four quarter-second frames both textures sit at
// exactly 0.5 along u and 0 along v.
TEST(UVscroll, OffsetsBothTexturesByTheGameTime) {
    TestEngine engine(QuarterSecondFrames());
    SceneObject* water = CreateObject("Water");
    auto* mesh = water->AddComponent<MeshDrawer>();
    auto shared = Material::Create("Water");
    mesh->SetSharedMaterial(shared);
    water->AddComponent<UVscroll>();
    engine->StepFrames(4);
    EXPECT_EQ(mesh->GetMaterial()->GetTextureOffset("_MainTex"), (Vector2{0.5f, 0}));
    EXPECT_EQ(mesh->GetMaterial()->GetTextureOffset("_BumpMap"), (Vector2{0.5f, 0}));
    EXPECT_EQ(shared->GetTextureOffset("_MainTex"), (Vector2{0, 0}));  // the renderer's own copy only
}

// The mask is set before the first frame, then looked up on the panel's draw-call material, where
// the shader would read it. The label's onRender must be filled in, since the hand-over happens
// through that callback.
TEST(TextureClipAdder, EveryWidgetOfThePanelHandsTheMaskToItsDrawCall) {
    TestEngine engine;
    UITestScreen screen;
    SceneObject* panelObject = UITestScreen::Panel(screen.root, "Masked", 3);
    TextLabel* label = UITestScreen::Label(panelObject, "Name", "Mika");
    auto* adder = panelObject->AddComponent<TextureClipAdder>();
    adder->clipMask = std::make_shared<PixelTexture>(8, 8);
    engine->Step();
    auto* panel = panelObject->GetComponent<WidgetPanel>();
    EXPECT_EQ(panel->DrawCallMaterial().GetTexture("_SubClipTex"), adder->clipMask);
    ASSERT_TRUE(label->onRender);

    // With no WidgetPanel on its own object the component has nothing to clip, and it deactivates
    // the object.
    SceneObject* bare = CreateObject("NoPanel", screen.root);
    bare->AddComponent<TextureClipAdder>();
    engine->Step();
    EXPECT_FALSE(bare->ActiveSelf());
}

// SwitchBloom inverts the current state at once, so no frame is run; the second call must restore
// what the first one changed.
TEST(HotelController, SwitchesTheBloom) {
    TestEngine engine;
    auto* bloom = CreateObject("Camera")->AddComponent<SimpleBloom>();
    auto* hotel = CreateObject("Hotel")->AddComponent<HotelController>();
    hotel->myBloomScript = bloom->HandleOf<SimpleBloom>();
    hotel->SwitchBloom();
    EXPECT_FALSE(bloom->Enabled());
    hotel->SwitchBloom();
    EXPECT_TRUE(bloom->Enabled());
}
