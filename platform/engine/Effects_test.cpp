/*
 * Checks the timers that destroy their object, and the full-screen effect's levels, images and
 * callbacks. The first test moves game time on in steps and watches the objects through handles,
 * which turn false once an object is gone. The second logs each callback with the name of the
 * image it got, or "none" for null, so one list shows which layers were set or cleared and in what
 * order.
 */
#include "platform/engine/Effects.h"

#include <gtest/gtest.h>

#include "platform/engine/Camera.h"
#include "platform/engine/DistortionAndBloom.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Screen.h"
#include "platform/testing/TestEngine.h"

using namespace platform;
using platform::testing::TestEngine;

namespace {

// Each test gets an engine of its own, so callbacks registered in one are not seen by another.
class EffectsTest : public ::testing::Test {
protected:
    TestEngine engine;
};

}  // namespace

TEST_F(EffectsTest, TimersDestroyTheirObjectAfterTheirTimeUnlessSwitchedOff) {
    SceneObject* hit = CreateObject("Hit");
    hit->AddComponent<AutoDestruct>()->lifetime = 0.5f;
    SceneObject* arrow = CreateObject("Arrow");
    arrow->AddComponent<DestroyAfterTime>()->time = 1;
    SceneObject* pooled = CreateObject("Pooled");
    pooled->AddComponent<AutoDestruct>()->lifetime = 0.5f;
    // Switched off before its first frame, so its age never grows.
    pooled->GetComponent<AutoDestruct>()->SetEnabled(false);
    SceneObject* forever = CreateObject("Forever");
    forever->AddComponent<DestroyAfterTime>()->time = 0;
    // Handles rather than pointers, because the objects are asked about after they have been
    // destroyed.
    auto h = hit->GetHandle(), a = arrow->GetHandle(), p = pooled->GetHandle(), f = forever->GetHandle();

    engine->StepSeconds(0.25);
    // A copy of an ageing effect lives its whole lifetime.
    auto copy = engine->Scenes().CloneObject(*hit)->GetHandle();
    // Now at 0.45 s, just short of the 0.5 s lifetime; the next step passes it at 0.55 s.
    engine->StepSeconds(0.2);
    EXPECT_TRUE(h);
    engine->StepSeconds(0.1);
    EXPECT_FALSE(h);
    // Made at 0.25 s, the copy is about 0.3 s old here. Had it kept the original's age, it would
    // be gone too.
    EXPECT_TRUE(copy);
    EXPECT_TRUE(a);
    // Reaches 1.05 s, which is past the arrow's 1 s and makes the copy about 0.8 s old.
    engine->StepSeconds(0.5);
    EXPECT_FALSE(a);
    EXPECT_FALSE(copy);
    engine->StepSeconds(5);
    EXPECT_TRUE(p) << "switched off, as the pool does";
    EXPECT_TRUE(f) << "no time: never";
}

TEST_F(EffectsTest, GraphicLevelsSetTheEffectAndHandTheImagesOver) {
    engine->Single<Screen>().SetResolution(1280, 720);
    std::vector<std::string> calls;
    auto log = [&](const char* what) {
        // The label is captured by value because the returned lambda outlives this call's
        // parameter; the list is shared by reference.
        return [&calls, what](const RenderTexturePtr& t) {
            calls.push_back(std::string(what) + " " + (t ? t->name : "none"));
        };
    };
    auto& layers = DistortionAndBloom::Layers();
    layers.setBackLayer = log("back");
    layers.setBloomLayer = log("bloom");
    layers.setDistortionLayer = log("distortion");
    layers.setGaussianBlurLayer = log("blur");
    bool blurShown = false;
    layers.isGaussianBlurShown = [&] { return blurShown; };

    DistortionAndBloom::SetGraphicLevel(1);  // no effect in the scene: nothing
    EXPECT_TRUE(calls.empty());

    SceneObject* cam = CreateObject("Main Camera");
    auto* camera = cam->AddComponent<Camera>();
    auto* fx = cam->AddComponent<DistortionAndBloom>();
    // Adding the component enables it at once, so it is current and has its images before any
    // step.
    EXPECT_EQ(DistortionAndBloom::Current(), fx);
    EXPECT_EQ(camera->targetTexture, fx->SceneImage()) << "the camera renders into the scene image";
    EXPECT_EQ(fx->SceneImage()->Width(), 1280);
    EXPECT_EQ(fx->DistortionImage()->Width(), 1280);

    // The cases run in order on one effect: level 3 is out of range, so it expects the values that
    // level 0 left and no calls.
    struct Case {
        int level;
        float factor;
        bool bloom, quality;
        std::vector<std::string> calls;
    } cases[] = {
        {1, 0.5f, true, false, {"blur Blur", "distortion Distortion", "bloom Bloom"}},
        {2, 0.5f, false, false, {"blur none", "distortion none", "bloom none"}},
        {0, 1, true, true, {"blur Blur", "distortion Distortion", "bloom Bloom"}},
        {3, 1, true, true, {}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.level);
        calls.clear();
        DistortionAndBloom::SetGraphicLevel(c.level);
        EXPECT_EQ(fx->resolutionFactor, c.factor);
        EXPECT_EQ(fx->useBloom, c.bloom);
        EXPECT_EQ(fx->useDistortion, c.bloom);
        EXPECT_EQ(fx->highQuality, c.quality);
        EXPECT_EQ(fx->antiFlicker, c.quality);
        EXPECT_EQ(calls, c.calls);
    }

    DistortionAndBloom::SetGraphicLevel(1);
    // From 1280 x 720 at factor 0.5: the distortion image is 640 / 2 = 320 wide, and the blur
    // image is 640 / 8 = 80 by 360 / 8 = 45.
    EXPECT_EQ(fx->SceneImage()->Width(), 640);
    EXPECT_EQ(fx->SceneImage()->Height(), 360);
    EXPECT_TRUE(fx->SceneImage()->HasDepthBuffer());
    EXPECT_EQ(fx->BloomImage()->Width(), 256);
    EXPECT_EQ(fx->DistortionImage()->Width(), 320) << "halved below full resolution";
    EXPECT_EQ(fx->BlurImage()->Width(), 80);
    EXPECT_EQ(fx->BlurImage()->Height(), 45);
    auto before = fx->SceneImage();
    // Differs by 0.005 from the 0.5 that the images were made for.
    fx->resolutionFactor = 0.505f;
    fx->UpdateImages();
    EXPECT_EQ(fx->SceneImage(), before) << "a change of 0.01 or less keeps the images";
    // The copy starts with no images, so enabling it makes new ones, and it becomes the current
    // effect.
    SceneObject* other = engine->Scenes().CloneObject(*cam);
    EXPECT_NE(other->GetComponent<DistortionAndBloom>()->SceneImage(), before)
        << "a copy has images of its own";
    EXPECT_EQ(DistortionAndBloom::Current(), other->GetComponent<DistortionAndBloom>());
    engine->Scenes().Destroy(other);
    engine->Step();
    // The place does not fall back to the first effect, although that one is still enabled.
    EXPECT_EQ(DistortionAndBloom::Current(), nullptr) << "the last one enabled is gone";
    // Enabling is what makes an effect current, so it is switched off and on to take the place
    // again.
    fx->SetEnabled(false);
    fx->SetEnabled(true);

    // Every repaint hands the scene image back, the blur only while its layer shows.
    calls.clear();
    blurShown = true;
    engine->Step();
    EXPECT_EQ(calls,
              (std::vector<std::string>{"back Scene", "blur Blur", "distortion Distortion", "bloom Bloom"}));
    calls.clear();
    blurShown = false;
    fx->useBloom = false;
    engine->Step();
    // A hidden blur layer gets no call at all, while distortion and bloom are called with null,
    // which tells their layers to drop the image.
    EXPECT_EQ(calls, (std::vector<std::string>{"back Scene", "distortion none", "bloom none"}));
}
