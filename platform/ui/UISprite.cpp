/*
 * Keeps an image's atlas, sprite name and fill amount, and marks the widget as changed only when a
 * setter brings a different value.
 */
#include "platform/ui/UISprite.h"

namespace platform {

void UISprite::SetAtlas(UIAtlasPtr atlas) {
    if (atlas_ == atlas) return;
    atlas_ = std::move(atlas);
    MarkAsChanged();
}

bool UISprite::SetAtlas(const std::string& atlasName) {
    UIAtlasPtr found = UIAtlas::Find(atlasName);
    // A failed search still replaces the current atlas, with null.
    SetAtlas(found);
    return found != nullptr;
}

void UISprite::SetSpriteName(std::string name) {
    if (spriteName_ == name) return;
    spriteName_ = std::move(name);
    MarkAsChanged();
}

const UISpriteData* UISprite::GetSprite() const {
    return atlas_ ? atlas_->GetSprite(spriteName_) : nullptr;
}

void UISprite::SetFillAmount(float amount) {
    amount = Clamp01(amount);
    if (fillAmount_ == amount) return;
    fillAmount_ = amount;
    MarkAsChanged();
}

void UISprite::MakePixelPerfect() {
    const UISpriteData* s = GetSprite();
    if (!s) return;
    // Padding counts toward the size: a sprite 60 wide with 2 on each side becomes 64 wide.
    SetDimensions(s->width + s->paddingLeft + s->paddingRight, s->height + s->paddingTop + s->paddingBottom);
}

}  // namespace platform
