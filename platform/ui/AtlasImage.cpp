/*
 * Looks its sprite up by name on each request, so a changed atlas or name takes effect at once,
 * and asks for a redraw only when a setter really changes something.
 */
#include "platform/ui/AtlasImage.h"

namespace platform {

void AtlasImage::SetAtlas(ImageAtlasPtr atlas) {
    if (atlas_ == atlas) return;
    atlas_ = std::move(atlas);
    MarkForRedraw();
}

bool AtlasImage::SetAtlas(const std::string& atlasName) {
    ImageAtlasPtr found = ImageAtlas::Find(atlasName);
    SetAtlas(found);
    return found != nullptr;
}

void AtlasImage::SetSpriteName(std::string name) {
    if (spriteName_ == name) return;
    spriteName_ = std::move(name);
    MarkForRedraw();
}

const AtlasImageData* AtlasImage::GetSprite() const {
    return atlas_ ? atlas_->GetSprite(spriteName_) : nullptr;
}

void AtlasImage::SetFillAmount(float amount) {
    // Clamped before comparing, so 1.5 on a full image causes no redraw.
    amount = Clamp01(amount);
    if (fillAmount_ == amount) return;
    fillAmount_ = amount;
    MarkForRedraw();
}

void AtlasImage::SnapToPixels() {
    const AtlasImageData* s = GetSprite();
    // Without a sprite the current size stays.
    if (!s) return;
    SetDimensions(s->width + s->paddingLeft + s->paddingRight, s->height + s->paddingTop + s->paddingBottom);
}

}  // namespace platform
