#pragma once
// The full-screen distortion-and-bloom effect on the main camera, as far as the scene sees it: the
// camera renders into a scene image of the screen's size times the resolution factor; the effect keeps a
// bloom image (256 x 256), a distortion image (the scaled size, halved when the factor is 0.99 or less)
// and a blur image (an eighth of the scaled size), made again when the screen size changes or the factor
// moves by more than 0.01, and hands them to the scene's layer stack through callbacks that the stack
// registers. Its own passes are not drawn: headless, the images are what is observable.
//
//   DistortionAndBloom::Layers().setBloomLayer = [](const RenderTexturePtr& t) { ... };
//   DistortionAndBloom::SetGraphicLevel(1);    // normal: factor 0.5, bloom on, high quality off
#include <functional>

#include "platform/engine/ImmediateGui.h"
#include "platform/engine/RenderTexture.h"

namespace platform {

class Engine;
using RenderTexturePtr = std::shared_ptr<RenderTexture>;

class DistortionAndBloom : public GuiComponent {
public:
    // Where the images go. An unset callback is skipped.
    struct HandOver {
        std::function<void(const RenderTexturePtr&)> setBackLayer;
        std::function<void(const RenderTexturePtr&)> setBloomLayer;
        std::function<void(const RenderTexturePtr&)> setDistortionLayer;
        std::function<void(const RenderTexturePtr&)> setGaussianBlurLayer;
        std::function<bool()> isGaussianBlurShown;
    };

    // A copy takes the settings and makes images of its own.
    static constexpr auto CopyMembers() {
        return CopyFresh(&DistortionAndBloom::scene_, &DistortionAndBloom::bloom_,
                         &DistortionAndBloom::distortion_, &DistortionAndBloom::blur_,
                         &DistortionAndBloom::madeWidth_, &DistortionAndBloom::madeHeight_,
                         &DistortionAndBloom::madeFactor_);
    }

    float resolutionFactor = 1;
    bool useBloom = true;
    bool useDistortion = true;
    bool highQuality = true;
    bool antiFlicker = true;

    // The current engine's hand-over callbacks.
    static HandOver& Layers();
    // The effect of the current scene (the last one enabled); null when there is none.
    static DistortionAndBloom* Current();
    // 0 good, 1 normal, 2 bad; any other level changes nothing. Nothing happens without an effect.
    static void SetGraphicLevel(int level);

    // The images, made or remade as the screen and factor ask.
    void UpdateImages();
    const RenderTexturePtr& SceneImage() const { return scene_; }
    const RenderTexturePtr& BloomImage() const { return bloom_; }
    const RenderTexturePtr& DistortionImage() const { return distortion_; }
    const RenderTexturePtr& BlurImage() const { return blur_; }

    // Every repaint of the interface: the scene image to the back layer, the blur image when that layer
    // is shown, and the distortion and bloom images (or none while bloom is off).
    void DrawGui() override;

protected:
    void WhenEnabled() override;
    void WhenDisabled() override;

private:
    RenderTexturePtr scene_, bloom_, distortion_, blur_;
    int madeWidth_ = 0, madeHeight_ = 0;
    float madeFactor_ = 0;
};

}  // namespace platform
