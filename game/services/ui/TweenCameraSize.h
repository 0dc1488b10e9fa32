#pragma once
// Zooms the orthographic camera on the tweener's object (or the one given through SetCamera) from its
// size to `to`.
//
//   TweenCameraSize::Begin(uiCameraObject, 0.4f, 3.5f);
#include "platform/engine/Camera.h"
#include "platform/engine/Handle.h"
#include "platform/ui/PropertyTween.h"

class TweenCameraSize : public platform::PropertyTween {
public:
    float from = 0;
    float to = 0;
    static constexpr auto CopyMembers() {
        return std::tuple_cat(PropertyTween::CopyMembers(), platform::CopyRemapped(&TweenCameraSize::mCam));
    }

    platform::Camera* camera();
    void SetCamera(platform::Camera* camera);

    static TweenCameraSize* Begin(platform::SceneObject& object, float duration, float newSize);

protected:
    void OnUpdate(float factor, bool isFinished) override;

private:
    platform::Handle<platform::Camera> mCam;
};
