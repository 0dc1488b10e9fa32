/*
 * Holds the picture and UV rectangle of a widget and asks for a redraw when a setter really
 * changes something. The two picture setters clear each other's field, so at most one is set and
 * SnapToPixels can take its size from whichever is there.
 */
#include "platform/ui/TextureImage.h"

#include <cmath>

namespace platform {

void TextureImage::SetMainTexture(TexturePtr texture) {
    // Passing null while a render image is shown still goes on, and so clears that image.
    if (mainTexture_ == texture && !renderImage_) return;
    mainTexture_ = std::move(texture);
    renderImage_ = nullptr;
    MarkForRedraw();
}

void TextureImage::SetRenderImage(RenderTexturePtr image) {
    if (renderImage_ == image && !mainTexture_) return;
    renderImage_ = std::move(image);
    mainTexture_ = nullptr;
    MarkForRedraw();
}

void TextureImage::SetUvRect(Rect rect) {
    if (uvRect_ == rect) return;
    uvRect_ = rect;
    MarkForRedraw();
}

void TextureImage::SnapToPixels() {
    if (!mainTexture_ && !renderImage_) return;
    const int width = mainTexture_ ? mainTexture_->Width() : renderImage_->Width();
    const int height = mainTexture_ ? mainTexture_->Height() : renderImage_->Height();
    // The UV size may be negative: a 256 wide texture with UV width -0.5 gives 128.
    int w = static_cast<int>(std::lround(width * std::fabs(uvRect_.width)));
    int h = static_cast<int>(std::lround(height * std::fabs(uvRect_.height)));
    SetDimensions(w, h);
}

}  // namespace platform
