/*
 * Keeps the effect's images in step with the screen size and resolution factor, and passes them to
 * the layer stack's callbacks. The callbacks and the last enabled effect sit in one state per
 * engine, so callbacks can be registered before an effect exists. UpdateImages runs on enabling,
 * on a level change and at the start of DrawGui, so that what is handed over fits the current
 * size.
 */
#include "platform/engine/DistortionAndBloom.h"

#include <cmath>

#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Screen.h"

namespace platform {

namespace {
struct EffectState {
    DistortionAndBloom::HandOver layers;
    Handle<DistortionAndBloom> current;
};

EffectState& State(Engine& engine = Engine::Require()) {
    return engine.Single<EffectState>();
}

void Call(const std::function<void(const RenderTexturePtr&)>& f, const RenderTexturePtr& t) {
    if (f) f(t);
}
}  // namespace

DistortionAndBloom::HandOver& DistortionAndBloom::Layers() {
    return State().layers;
}

DistortionAndBloom* DistortionAndBloom::Current() {
    return State().current.Get();
}

void DistortionAndBloom::WhenEnabled() {
    GuiComponent::WhenEnabled();
    // The latest effect to be enabled takes over from an earlier one.
    State(Object().Manager().GetEngine()).current = HandleOf<DistortionAndBloom>();
    UpdateImages();
}

void DistortionAndBloom::WhenDisabled() {
    GuiComponent::WhenDisabled();
    EffectState& state = State(Object().Manager().GetEngine());
    // Another effect may have taken over since, and switching off the older one must not clear it.
    if (state.current.Get() == this) state.current = {};
    // The camera is released only while it still renders into this image; a target set by other
    // code is left alone.
    if (auto* camera = Object().GetComponent<Camera>(); camera && camera->targetTexture == scene_)
        camera->targetTexture = nullptr;
}

void DistortionAndBloom::SetGraphicLevel(int level) {
    DistortionAndBloom* fx = Current();
    if (!fx || level < 0 || level > 2) return;
    fx->resolutionFactor = level == 0 ? 1.0f : 0.5f;
    fx->useBloom = fx->useDistortion = level != 2;
    fx->highQuality = fx->antiFlicker = level == 0;
    // Must come before the hand-over below, or the callbacks would get images made for the old
    // factor.
    fx->UpdateImages();
    const HandOver& to = Layers();
    const bool shown = level != 2;
    Call(to.setGaussianBlurLayer, shown ? fx->blur_ : nullptr);
    Call(to.setDistortionLayer, shown ? fx->distortion_ : nullptr);
    Call(to.setBloomLayer, shown ? fx->bloom_ : nullptr);
}

void DistortionAndBloom::UpdateImages() {
    const Screen& screen = Object().Manager().GetEngine().Single<Screen>();
    // Compares with the size and factor of the last making, not with the images' own size, which
    // the factor has scaled.
    const bool remake = !scene_ || screen.Width() != madeWidth_ || screen.Height() != madeHeight_ ||
                        std::fabs(resolutionFactor - madeFactor_) > 0.01f;
    if (remake) {
        madeWidth_ = screen.Width();
        madeHeight_ = screen.Height();
        madeFactor_ = resolutionFactor;
        // On a 1280 x 720 screen a factor of 0.5 gives a 640 x 360 scene, a 320 x 180 distortion
        // and an 80 x 45 blur image. At factor 1 the distortion image keeps the full 1280 x 720.
        int w = static_cast<int>(madeWidth_ * resolutionFactor);
        int h = static_cast<int>(madeHeight_ * resolutionFactor);
        scene_ = std::make_shared<RenderTexture>(w, h, 24);
        scene_->name = "Scene";
        bloom_ = std::make_shared<RenderTexture>(256, 256);
        bloom_->name = "Bloom";
        int dw = resolutionFactor <= 0.99f ? w / 2 : w, dh = resolutionFactor <= 0.99f ? h / 2 : h;
        distortion_ = std::make_shared<RenderTexture>(dw, dh);
        distortion_->name = "Distortion";
        blur_ = std::make_shared<RenderTexture>(w / 8, h / 8);
        blur_->name = "Blur";
    }
    // Done even when nothing was remade: an effect switched off and on again keeps its images, but
    // WhenDisabled took the scene image from the camera.
    if (auto* camera = Object().GetComponent<Camera>()) camera->targetTexture = scene_;
}

void DistortionAndBloom::DrawGui() {
    UpdateImages();
    const HandOver& to = Layers();
    Call(to.setBackLayer, scene_);
    if (to.isGaussianBlurShown && to.isGaussianBlurShown()) Call(to.setGaussianBlurLayer, blur_);
    Call(to.setDistortionLayer, useBloom ? distortion_ : nullptr);
    Call(to.setBloomLayer, useBloom ? bloom_ : nullptr);
}

}  // namespace platform
