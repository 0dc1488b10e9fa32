/*
 * Animates a camera's orthographic size: Begin sets both ends, and OnUpdate writes the blend for
 * each factor.
 */
#include "game/services/ui/TweenCameraSize.h"

#include "game/services/ui/TweenHelpers.h"
#include "platform/engine/SceneObject.h"

platform::Camera* TweenCameraSize::camera() {
    // A camera set earlier wins while it exists; otherwise the object's own is looked up and
    // remembered.
    if (platform::Camera* cam = mCam.Get()) return cam;
    platform::Camera* own = GetComponent<platform::Camera>();
    mCam = own ? own->HandleOf<platform::Camera>() : platform::Handle<platform::Camera>();
    return own;
}

void TweenCameraSize::SetCamera(platform::Camera* camera) {
    mCam = camera ? camera->HandleOf<platform::Camera>() : platform::Handle<platform::Camera>();
}

TweenCameraSize* TweenCameraSize::Begin(platform::SceneObject& object, float duration, float newSize) {
    auto* t = PropertyTween::Begin<TweenCameraSize>(object, duration);
    platform::Camera* cam = t->camera();
    // Starting from the current size avoids a jump on the first update.
    t->from = cam ? cam->orthographicSize : 0;
    t->to = newSize;
    return FinishIfInstant(t, duration);
}

void TweenCameraSize::OnUpdate(float factor, bool) {
    // From 4 to 8, a factor of 0.25 gives 3 + 2 = 5.
    if (platform::Camera* cam = camera()) cam->orthographicSize = (1 - factor) * from + factor * to;
}
