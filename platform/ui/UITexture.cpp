#include "platform/ui/UITexture.h"

#include <cmath>

namespace platform {

void UITexture::SetMainTexture(TexturePtr texture) {
    if (mainTexture_ == texture) return;
    mainTexture_ = std::move(texture);
    MarkAsChanged();
}

void UITexture::SetUvRect(Rect rect) {
    if (uvRect_ == rect) return;
    uvRect_ = rect;
    MarkAsChanged();
}

void UITexture::MakePixelPerfect() {
    if (!mainTexture_) return;
    int w = static_cast<int>(std::lround(mainTexture_->Width() * std::fabs(uvRect_.width)));
    int h = static_cast<int>(std::lround(mainTexture_->Height() * std::fabs(uvRect_.height)));
    SetDimensions(w, h);
}

}  // namespace platform
