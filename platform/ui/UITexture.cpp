/*
 * Draws on one of two sources, a texture or a render image: setting either clears the other, so
 * the size lookup reads whichever is present.
 */
#include "platform/ui/UITexture.h"

#include <cmath>

namespace platform {

void UITexture::SetMainTexture(TexturePtr texture) {
    if (mainTexture_ == texture && !renderImage_) return;
    mainTexture_ = std::move(texture);
    renderImage_ = nullptr;
    MarkAsChanged();
}

void UITexture::SetRenderImage(RenderTexturePtr image) {
    if (renderImage_ == image && !mainTexture_) return;
    renderImage_ = std::move(image);
    mainTexture_ = nullptr;
    MarkAsChanged();
}

void UITexture::SetUvRect(Rect rect) {
    if (uvRect_ == rect) return;
    uvRect_ = rect;
    MarkAsChanged();
}

void UITexture::MakePixelPerfect() {
    if (!mainTexture_ && !renderImage_) return;
    const int width = mainTexture_ ? mainTexture_->Width() : renderImage_->Width();
    const int height = mainTexture_ ? mainTexture_->Height() : renderImage_->Height();
    // The absolute value lets a mirrored UV rectangle give a positive size: a 200-pixel width with
    // a UV width of -0.5 becomes 100.
    int w = static_cast<int>(std::lround(width * std::fabs(uvRect_.width)));
    int h = static_cast<int>(std::lround(height * std::fabs(uvRect_.height)));
    SetDimensions(w, h);
}

}  // namespace platform
