/*
 * Passes the render textures of the distortion and bloom effect to the on-screen image layers and
 * fades the motion blur. On waking, the layer stores itself in a slot of its engine and hands its
 * static setters to the effect, which can then call them without knowing this class. Each setter
 * looks the layer up again and does nothing when there is none. Motion blur works apart from this:
 * EnableMotionBlur sets a time, and Update counts it down.
 */
#include "game/services/fx/FXLayer.h"

#include <algorithm>

#include "platform/engine/DistortionAndBloom.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Screen.h"
#include "platform/ui/TextureImage.h"

using platform::RenderTexturePtr;
using platform::TextureImage;

namespace {
// One per engine; a layer that wakes later replaces the earlier one.
struct FXLayerSlot {
    platform::Handle<FXLayer> ins;
};

void Show(TextureImage* layer, bool shown) {
    if (layer) layer->Object().SetActive(shown);
}

void Fill(TextureImage* layer, const RenderTexturePtr& tex) {
    if (layer) layer->SetRenderImage(tex);
}
}  // namespace

FXLayer* FXLayer::ins() {
    platform::Engine* engine = platform::Engine::Current();
    if (!engine) return nullptr;
    // Find does not create the slot, so asking for the layer before one has woken simply gives
    // null.
    FXLayerSlot* slot = engine->Find<FXLayerSlot>();
    return slot ? slot->ins.Get() : nullptr;
}

void FXLayer::WhenWoken() {
    platform::Engine& engine = Object().Manager().GetEngine();
    engine.Single<FXLayerSlot>().ins = HandleOf<FXLayer>();
    platform::DistortionAndBloom::HandOver& to = platform::DistortionAndBloom::Layers();
    to.setBackLayer = &FXLayer::SetBackLayer;
    to.setBloomLayer = &FXLayer::SetBloomLayer;
    to.setDistortionLayer = &FXLayer::SetDistortionLayer;
    to.setGaussianBlurLayer = &FXLayer::SetGussianBlurLayer;
    to.isGaussianBlurShown = &FXLayer::IsEnableGussianBlur;
}

void FXLayer::SetBackLayer(const RenderTexturePtr& tex) {
    FXLayer* fx = ins();
    if (!fx) return;
    Fill(fx->color.Get(), tex);
    // The first motion blur image stands for all three: without it the other two are not filled,
    // though each may also be missing on its own.
    if (!fx->motionBlur) return;
    Fill(fx->motionBlur.Get(), tex);
    Fill(fx->motionBlur2.Get(), tex);
    Fill(fx->motionBlur3.Get(), tex);
}

void FXLayer::SetBloomLayer(const RenderTexturePtr& tex) {
    FXLayer* fx = ins();
    if (!fx) return;
    for (TextureImage* layer : {fx->bloom.Get(), fx->bloomMulti.Get()}) {
        // A null texture hides the layers but leaves their last image in place. A new one is set
        // before they are shown, so the old image does not appear.
        if (tex) Fill(layer, tex);
        Show(layer, tex != nullptr);
    }
}

void FXLayer::SetDistortionLayer(const RenderTexturePtr& tex) {
    FXLayer* fx = ins();
    if (!fx) return;
    // Unlike the bloom and blur layers, this one is also given the null texture, so it drops its
    // old image when hidden.
    Fill(fx->distortion.Get(), tex);
    Show(fx->distortion.Get(), tex != nullptr);
}

void FXLayer::SetGussianBlurLayer(const RenderTexturePtr& tex) {
    FXLayer* fx = ins();
    if (!fx) return;
    if (tex) Fill(fx->gussianBlur.Get(), tex);
    Show(fx->gussianBlur.Get(), tex != nullptr);
}

bool FXLayer::IsEnableMotionBlur() {
    FXLayer* fx = ins();
    return fx && fx->motionBlur && fx->motionBlur->Object().ActiveSelf();
}

bool FXLayer::IsEnableGussianBlur() {
    FXLayer* fx = ins();
    return fx && fx->gussianBlur && fx->gussianBlur->Object().ActiveSelf();
}

void FXLayer::EnableMotionBlur(float time) {
    FXLayer* fx = ins();
    if (!fx) return;
    // Only the first image is switched on here. A time of 0 or less does not last, as the next
    // Update hides it again.
    Show(fx->motionBlur.Get(), true);
    fx->motionBlurTime = time;
}

// Gives opposite edges offsets of equal size and opposite sign, in proportion to the screen. At
// 1920 by 1080 a scale of 1 gives 288 for the sides and 162 for top and bottom.
void FXLayer::setupAnchor(TextureImage* tex, float scale) {
    if (!tex) return;
    const platform::Screen& screen = tex->Object().Manager().GetEngine().Single<platform::Screen>();
    const float s = 0.15f * scale;
    const float h = s * static_cast<float>(screen.Height()), w = s * static_cast<float>(screen.Width());
    tex->topAnchor.absolute = h;
    tex->bottomAnchor.absolute = -h;
    tex->leftAnchor.absolute = -w;
    tex->rightAnchor.absolute = w;
    tex->ApplyAnchors();
}

void FXLayer::Update() {
    TextureImage* first = motionBlur.Get();
    if (motionBlurTime > 0 && first) {
        // The time before this frame's subtraction is used, so the last frame is still drawn with
        // a value above 0. With 0.2 s left, b is 0.3, the alpha 0.15 and the three scales 0.03,
        // 0.072 and 0.18. The alpha stays at its limit of 0.5 while b is at least 1, that is until
        // about 0.67 s remain; the scales have no limit and shrink from the start.
        const float t = motionBlurTime;
        motionBlurTime -= Object().Manager().GetEngine().GetTime().DeltaTime();
        const float b = 1.5f * t;
        first->SetAlpha(std::min(0.5f, 0.5f * b));
        setupAnchor(first, 0.1f * b);
        setupAnchor(motionBlur2.Get(), 0.2f * 1.2f * b);
        setupAnchor(motionBlur3.Get(), 0.4f * 1.5f * b);
    } else {
        // Runs on every idle frame, clearing what the last subtraction left below 0. Time set
        // while the first image is missing is dropped here as well.
        motionBlurTime = 0;
        Show(first, false);
    }
}
