#pragma once
// The scene's stack of full-screen effect layers, each a screen-anchored texture widget shown by
// activating its object: the scene image (back layer), two bloom layers, a distortion layer, three
// motion-blur copies of the scene image and a Gaussian-blur layer. The camera's distortion-and-bloom
// effect hands its images over through the static operations, which do nothing while the scene has no
// layer stack or lacks the layer. Motion blur is a countdown: the copies grow beyond the screen in
// proportion to the time left and shrink back, the first one fading out.
//
//   FXLayer::EnableMotionBlur(0.75f);            // the player's fighter was knocked down
//   FXLayer::SetBloomLayer(nullptr);             // both bloom layers hidden, their texture kept
// "Gussian" is spelt as the rest of the client spells it.
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/RenderTexture.h"

namespace platform {
class TextureImage;
}

class FXLayer : public platform::Component {
public:
    platform::Handle<platform::TextureImage> color;
    platform::Handle<platform::TextureImage> bloom, bloomMulti;
    platform::Handle<platform::TextureImage> distortion;
    platform::Handle<platform::TextureImage> motionBlur, motionBlur2, motionBlur3;
    platform::Handle<platform::TextureImage> gussianBlur;
    float motionBlurTime = 0;
    static constexpr auto CopyMembers() {
        return std::tuple_cat(
            platform::CopyRemapped(&FXLayer::color, &FXLayer::bloom, &FXLayer::bloomMulti,
                                   &FXLayer::distortion, &FXLayer::motionBlur, &FXLayer::motionBlur2,
                                   &FXLayer::motionBlur3, &FXLayer::gussianBlur),
            platform::CopyFresh(&FXLayer::motionBlurTime));
    }

    // The registered layer stack of the current engine; null when the scene has none.
    static FXLayer* ins();

    static void SetBackLayer(const platform::RenderTexturePtr& tex);
    static void SetBloomLayer(const platform::RenderTexturePtr& tex);
    static void SetDistortionLayer(const platform::RenderTexturePtr& tex);
    static void SetGussianBlurLayer(const platform::RenderTexturePtr& tex);
    static bool IsEnableMotionBlur();
    static bool IsEnableGussianBlur();
    // Shows the first motion-blur copy for `time` seconds (replacing, not adding to, what is left).
    static void EnableMotionBlur(float time);

    // Pushes the widget's sides beyond the screen: 0.15 x scale of the screen's height above and below,
    // of its width left and right, each from its anchor's target.
    static void setupAnchor(platform::TextureImage* tex, float scale);

protected:
    void WhenWoken() override;
    void Update() override;
};
