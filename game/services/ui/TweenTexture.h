#pragma once
// Tweeners that scroll the UV rectangle of the texture widget on their object: TweenU moves x, TweenV
// moves y, TweenUV both; the rest of the rectangle stays as others leave it.
//
//   TweenU::Begin(waterObject, 4.0f, 1.0f)->style = platform::UITweener::Style::Loop;
#include "game/services/ui/TweenHelpers.h"
#include "platform/engine/Handle.h"
#include "platform/ui/UITexture.h"

class TweenU : public TweenRandomAxis {
public:
    static TweenU* Begin(platform::SceneObject& object, float duration, float newPoint) {
        return BeginAxis<TweenU>(object, duration, newPoint);
    }

protected:
    float ReadValue() override;
    void WriteValue(float value) override;

private:
    platform::Handle<platform::UITexture> mUITexture;
};

class TweenV : public TweenRandomAxis {
public:
    static TweenV* Begin(platform::SceneObject& object, float duration, float newPoint) {
        return BeginAxis<TweenV>(object, duration, newPoint);
    }

protected:
    float ReadValue() override;
    void WriteValue(float value) override;

private:
    platform::Handle<platform::UITexture> mUITexture;
};

class TweenUV : public platform::UITweener {
public:
    platform::Vector2 from;
    platform::Vector2 to;

    static TweenUV* Begin(platform::SceneObject& object, float duration, platform::Vector2 newPoint);

protected:
    void OnUpdate(float factor, bool isFinished) override;

private:
    platform::Handle<platform::UITexture> mUITexture;
};
