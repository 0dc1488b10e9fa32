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
#include "platform/engine/SceneObject.h"

// One axis of the local position: 0 x, 1 y, 2 z.
template <int Axis>
class TweenLocalAxis : public TweenRandomAxis {
public:
    static TweenLocalAxis* Begin(platform::SceneObject& object, float duration, float newPoint) {
        return BeginAxis<TweenLocalAxis>(object, duration, newPoint);
    }

protected:
    float ReadValue() override { return AxisOf(GetTransform().LocalPosition()); }
    void WriteValue(float value) override {
        platform::Vector3 p = GetTransform().LocalPosition();
        AxisOf(p) = value;
        GetTransform().SetLocalPosition(p);
    }

private:
    static float& AxisOf(platform::Vector3& v) { return Axis == 0 ? v.x : (Axis == 1 ? v.y : v.z); }
    static float AxisOf(const platform::Vector3& v) { return Axis == 0 ? v.x : (Axis == 1 ? v.y : v.z); }
};

using TweenX = TweenLocalAxis<0>;
using TweenY = TweenLocalAxis<1>;
using TweenZ = TweenLocalAxis<2>;

class TweenClock : public platform::PropertyTween {
public:
    // Degrees.
    float from = 0;
    float to = 0;

    static TweenClock* Begin(platform::SceneObject& object, float duration, float angle);

protected:
    void OnUpdate(float factor, bool isFinished) override;
};

class TweenClockY : public platform::PropertyTween {
public:
    float from = 0;
    float to = 0;

    static TweenClockY* Begin(platform::SceneObject& object, float duration, float angle);

protected:
    void OnUpdate(float factor, bool isFinished) override;
};

class TweenShake : public platform::PropertyTween {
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
