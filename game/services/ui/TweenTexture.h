#pragma once
// Tweeners that scroll the UV rectangle of the texture widget on their object: TweenU moves x, TweenV
// moves y, TweenUV both; the rest of the rectangle stays as others leave it.
//
//   TweenU::Begin(waterObject, 4.0f, 1.0f)->style = platform::PropertyTween::Style::Loop;
#include "game/services/ui/TweenHelpers.h"
#include "platform/engine/Handle.h"
#include "platform/ui/TextureImage.h"

// One coordinate of the texture's UV rectangle: false x, true y.
template <bool Vertical>
class TweenTextureAxis : public TweenRandomAxis {
public:
    static TweenTextureAxis* Begin(platform::SceneObject& object, float duration, float newPoint) {
        return BeginAxis<TweenTextureAxis>(object, duration, newPoint);
    }

protected:
    float ReadValue() override {
        platform::TextureImage* texture = OwnComponent(mUITexture, *this);
        if (!texture) return 0;
        return Vertical ? texture->UvRect().y : texture->UvRect().x;
    }
    void WriteValue(float value) override {
        platform::TextureImage* texture = OwnComponent(mUITexture, *this);
        if (!texture) return;
        platform::Rect rect = texture->UvRect();
        (Vertical ? rect.y : rect.x) = value;
        texture->SetUvRect(rect);
    }

private:
    platform::Handle<platform::TextureImage> mUITexture;
};

using TweenU = TweenTextureAxis<false>;
using TweenV = TweenTextureAxis<true>;

class TweenUV : public platform::PropertyTween {
public:
    platform::Vector2 from;
    platform::Vector2 to;

    static TweenUV* Begin(platform::SceneObject& object, float duration, platform::Vector2 newPoint);

protected:
    void OnUpdate(float factor, bool isFinished) override;

private:
    platform::Handle<platform::TextureImage> mUITexture;
};
