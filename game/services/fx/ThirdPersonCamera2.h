#pragma once
// The third-person orbit camera on a character with a ThirdPersonController: after all per-frame
// updates it swings the camera behind the character (critically damped, along the shorter arc),
// follows its height (holding it during a jump unless the character falls below or rises well above),
// and tilts down when the character's centre would drop below clampHeadPositionScreenSpace of the view.
// Holding "Fire2" snaps behind the character; Cut snaps at once. The "ThirdPersonCamera script" in its
// log texts is deliberate: the texts are kept as they were.
//
//   auto* orbit = hero->AddComponent<ThirdPersonCamera2>();   // the main camera unless one is set
//   orbit->Cut(nullptr, {});                                   // behind the character now
#include <limits>

#include "platform/core/Math.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/ThirdPersonController.h"

class ThirdPersonCamera2 : public platform::Component {
public:
    // The camera it moves; the main camera's when unset.
    platform::Handle<platform::SceneObject> cameraTransform;
    platform::Transform* _target = nullptr;
    float distance = 7;
    float height = 3;
    float angularSmoothLag = 0.3f;
    float angularMaxSpeed = 15;
    float heightSmoothLag = 0.3f;
    float snapSmoothLag = 0.2f;
    float snapMaxSpeed = 720;
    float clampHeadPositionScreenSpace = 0.75f;
    float lockCameraTimeout = 0.2f;
    platform::Vector3 headOffset;
    platform::Vector3 centerOffset;
    float heightVelocity = 0;
    float angleVelocity = 0;
    bool snap = false;
    platform::Handle<platform::ThirdPersonController> controller;
    float targetHeight = 100000;
    platform::Handle<platform::Camera> m_CameraTransformCamera;
    static constexpr auto CopyMembers() {
        return std::tuple_cat(
            platform::CopyRemapped(&ThirdPersonCamera2::cameraTransform),
            platform::CopyFresh(&ThirdPersonCamera2::_target, &ThirdPersonCamera2::controller,
                                &ThirdPersonCamera2::m_CameraTransformCamera,
                                &ThirdPersonCamera2::heightVelocity, &ThirdPersonCamera2::angleVelocity));
    }

    // Behind the character at once. The arguments are not read.
    void Cut(platform::Transform* dummyTarget, platform::Vector3 dummyCenter);
    // One smoothed step. The arguments are not read.
    void Apply(platform::Transform* dummyTarget, platform::Vector3 dummyCenter);
    // Points the camera at the centre and tilts it to keep the centre in view; headPos is not read.
    void SetUpRotation(platform::Vector3 centerPos, platform::Vector3 headPos);
    platform::Vector3 GetCenterOffset() const { return centerOffset; }
    void DebugDrawStuff();
    // |b - a| with both reduced into [0, 360): not the shorter arc (10 and 350 are 340 apart).
    static float AngleDistance(float a, float b);

protected:
    void WhenEnabled() override;
    void AfterUpdate() override { Apply(nullptr, {}); }
};
