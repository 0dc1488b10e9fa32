#pragma once
// Tweeners of the object's local placement: TweenX, TweenY and TweenZ move one axis of the local
// position (the other two stay as others leave them); TweenClock and TweenClockY turn the local rotation
// about z or y towards the negated angle (90 on an object at 0 ends at -90); TweenShake jumps the object
// to random points beside its origin every `playPeriod`-th frame and puts it back at the end.
//
//   TweenClock::Begin(needleObject, 1.0f, 45);       // ends at z = -45 (read back as 315)
//   TweenShake::Begin(panelObject, 0.3f, 8, 2);      // within 8 units, every second frame
#include "game/services/ui/TweenHelpers.h"
#include "platform/core/Math.h"

class TweenX : public TweenRandomAxis {
public:
    static TweenX* Begin(platform::SceneObject& object, float duration, float newPoint) {
        return BeginAxis<TweenX>(object, duration, newPoint);
    }

protected:
    float ReadValue() override { return GetTransform().LocalPosition().x; }
    void WriteValue(float value) override;
};

class TweenY : public TweenRandomAxis {
public:
    static TweenY* Begin(platform::SceneObject& object, float duration, float newPoint) {
        return BeginAxis<TweenY>(object, duration, newPoint);
    }

protected:
    float ReadValue() override { return GetTransform().LocalPosition().y; }
    void WriteValue(float value) override;
};

class TweenZ : public TweenRandomAxis {
public:
    static TweenZ* Begin(platform::SceneObject& object, float duration, float newPoint) {
        return BeginAxis<TweenZ>(object, duration, newPoint);
    }

protected:
    float ReadValue() override { return GetTransform().LocalPosition().z; }
    void WriteValue(float value) override;
};

class TweenClock : public platform::UITweener {
public:
    // Degrees.
    float from = 0;
    float to = 0;

    static TweenClock* Begin(platform::SceneObject& object, float duration, float angle);

protected:
    void OnUpdate(float factor, bool isFinished) override;
};

class TweenClockY : public platform::UITweener {
public:
    float from = 0;
    float to = 0;

    static TweenClockY* Begin(platform::SceneObject& object, float duration, float angle);

protected:
    void OnUpdate(float factor, bool isFinished) override;
};

class TweenShake : public platform::UITweener {
public:
    float fPosRadius = 10;
    int playPeriod = 1;
    float stopAfterSec = 999;
    bool shakeX = true;
    bool shakeY = true;
    int counter = 1;
    float totalTime = 0;

    platform::Vector3 position() const { return GetTransform().LocalPosition(); }
    void SetPosition(platform::Vector3 p) { GetTransform().SetLocalPosition(p); }
    // The origin: the local position when first read, kept for the tweener's life.
    platform::Vector3 v3PosOld();
    // Ignored once the origin is set.
    void SetV3PosOld(platform::Vector3 origin);

    // Shakes within `radius` every `period`-th frame for `duration` seconds.
    static TweenShake* Begin(platform::SceneObject& object, float duration, float radius, int period);

protected:
    void OnUpdate(float factor, bool isFinished) override;

private:
    platform::Vector3 mPos;
    bool OriginPosSet = false;
};
