/*
 * Turns or shakes an object through its local transform. The two clock tweeners take their start
 * from the current angle and blend by factor; the shake ignores the factor and keeps its own time
 * and frame count, measuring each jump from a stored origin.
 */
#include "game/services/ui/TweenTransform.h"

#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"

TweenClock* TweenClock::Begin(platform::SceneObject& object, float duration, float angle) {
    auto* t = PropertyTween::Begin<TweenClock>(object, duration);
    t->from = object.GetTransform().LocalEulerAngles().z;
    t->to = angle;
    return FinishIfInstant(t, duration);
}

void TweenClock::OnUpdate(float factor, bool) {
    platform::Vector3 euler = GetTransform().LocalEulerAngles();
    // Only the target is negated: from 90 with `to` 45, factor 0.5 gives 45 - 22.5 = 22.5, and
    // factor 1 gives -45.
    euler.z = (1 - factor) * from - factor * to;
    GetTransform().SetLocalEulerAngles(euler);
}

TweenClockY* TweenClockY::Begin(platform::SceneObject& object, float duration, float angle) {
    auto* t = PropertyTween::Begin<TweenClockY>(object, duration);
    t->from = object.GetTransform().LocalEulerAngles().y;
    t->to = angle;
    return FinishIfInstant(t, duration);
}

void TweenClockY::OnUpdate(float factor, bool) {
    platform::Vector3 euler = GetTransform().LocalEulerAngles();
    euler.y = (1 - factor) * from - factor * to;
    GetTransform().SetLocalEulerAngles(euler);
}

platform::Vector3 TweenShake::v3PosOld() {
    if (!OriginPosSet) {
        mPos = GetTransform().LocalPosition();
        OriginPosSet = true;
    }
    return mPos;
}

void TweenShake::SetV3PosOld(platform::Vector3 origin) {
    if (OriginPosSet) return;
    mPos = origin;
    OriginPosSet = true;
}

TweenShake* TweenShake::Begin(platform::SceneObject& object, float duration, float radius, int period) {
    auto* t = PropertyTween::Begin<TweenShake>(object, duration);
    t->fPosRadius = radius;
    t->playPeriod = period;
    t->stopAfterSec = duration;
    t->totalTime = 0;
    return FinishIfInstant(t, duration);
}

void TweenShake::OnUpdate(float, bool isFinished) {
    platform::Engine& engine = platform::Engine::Require();
    const platform::Time& time = engine.GetTime();
    const float step = ignoreTimeScale ? time.UnscaledDeltaTime() : time.DeltaTime();
    totalTime += step;
    // Read before the first jump, so that a displaced position is never stored as the origin.
    const platform::Vector3 origin = v3PosOld();
    // Tested ahead of the frame count, so the return to the origin can't be skipped. A frame
    // without time, as in a pause, also rests there.
    if (isFinished || step <= 0 || totalTime >= stopAfterSec) {
        SetPosition(origin);
        return;
    }
    // With playPeriod 2 the counter goes from 1 to 2 on one frame and the next frame jumps; in
    // between the object stays where it was.
    if (counter < playPeriod) {
        ++counter;
        return;
    }
    platform::Vector3 p = origin;
    if (shakeX) p.x += engine.Random().Range(0.0f, fPosRadius);
    if (shakeY) p.y += engine.Random().Range(0.0f, fPosRadius);
    SetPosition(p);
    counter = 1;
}
