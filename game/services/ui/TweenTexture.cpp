/*
 * Scrolls both UV coordinates of the object's texture together, starting from the rectangle found
 * when Begin runs.
 */
#include "game/services/ui/TweenTexture.h"

TweenUV* TweenUV::Begin(platform::SceneObject& object, float duration, platform::Vector2 newPoint) {
    auto* t = PropertyTween::Begin<TweenUV>(object, duration);
    // Without a texture, `from` keeps its earlier value and updates write nothing.
    if (platform::TextureImage* texture = OwnComponent(t->mUITexture, *t)) {
        const platform::Rect rect = texture->UvRect();
        t->from = {rect.x, rect.y};
    }
    t->to = newPoint;
    return FinishIfInstant(t, duration);
}

void TweenUV::OnUpdate(float factor, bool) {
    if (platform::TextureImage* texture = OwnComponent(mUITexture, *this)) {
        // Read afresh so that changes to its size survive.
        platform::Rect rect = texture->UvRect();
        rect.x = (1 - factor) * from.x + factor * to.x;
        rect.y = (1 - factor) * from.y + factor * to.y;
        texture->SetUvRect(rect);
    }
}
