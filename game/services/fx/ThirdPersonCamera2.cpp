/*
 * Moves a camera to a point behind and above a character and turns it towards the character's
 * centre. Enabling resolves the camera and controller, measures the character's offsets and cuts
 * behind it; from then on Apply runs once after each frame's updates. Apply smooths yaw and height
 * separately, places the camera from them and then calls SetUpRotation, which needs the new
 * position. The smoothing velocities and targetHeight carry over from step to step.
 */
#include "game/services/fx/ThirdPersonCamera2.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/engine/DebugDraw.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/FloatMath.h"

using namespace platform;

void ThirdPersonCamera2::WhenEnabled() {
    if (!cameraTransform) {
        if (Camera* main = Camera::Main()) cameraTransform = main->Object().GetHandle();
    }
    if (!cameraTransform) {
        Log::Info("Please assign a camera to the ThirdPersonCamera script.");
        SetEnabled(false);
        return;
    }
    // Cleared first, so that enabling again with another camera object cannot keep the old one's
    // component.
    m_CameraTransformCamera = {};
    if (auto* camera = cameraTransform->GetComponent<Camera>())
        m_CameraTransformCamera = camera->HandleOf<Camera>();
    _target = &GetTransform();
    controller = {};
    if (auto* mine = Object().GetComponent<ThirdPersonController>())
        controller = mine->HandleOf<ThirdPersonController>();
    if (controller) {
        Vector3 at = _target->Position();
        if (CharacterMover* mover = controller->Mover()) {
            Bounds bounds = mover->GetBounds();
            // Offsets are measured from the character's position: a capsule 2 high standing on its
            // feet gives a centre offset of 1 and a head offset of 2 in y.
            centerOffset = bounds.center - at;
            headOffset = centerOffset;
            headOffset.y = bounds.Max().y - at.y;
        }
    } else {
        Log::Info("Please assign a target to the camera that has a ThirdPersonController script attached.");
    }
    Cut(_target, centerOffset);
}

float ThirdPersonCamera2::AngleDistance(float a, float b) {
    // Each angle is wrapped before the subtraction, so -10 counts as 350 and lies 340 from 10.
    return std::fabs(FloatMath::Repeat(b, 360) - FloatMath::Repeat(a, 360));
}

void ThirdPersonCamera2::DebugDrawStuff() {
    if (!_target) return;
    Vector3 at = _target->Position();
    DebugDraw::Line(at, at + headOffset);
}

void ThirdPersonCamera2::Cut(Transform* dummyTarget, Vector3 dummyCenter) {
    // Cut is an ordinary Apply step with almost no lag and a very high speed limit. The tuned
    // values are put back afterwards, or every later step would jump too.
    float oldHeightSmooth = heightSmoothLag, oldSnapLag = snapSmoothLag, oldSnapSpeed = snapMaxSpeed;
    heightSmoothLag = 0.001f;
    snapSmoothLag = 0.001f;
    snapMaxSpeed = 10000;
    snap = true;
    Apply(dummyTarget, dummyCenter);
    heightSmoothLag = oldHeightSmooth;
    snapSmoothLag = oldSnapLag;
    snapMaxSpeed = oldSnapSpeed;
}

void ThirdPersonCamera2::Apply(Transform*, Vector3) {
    SceneObject* cameraObject = cameraTransform.Get();
    ThirdPersonController* mover = controller.Get();
    if (!mover || !_target || !cameraObject) return;
    Transform& camera = cameraObject->GetTransform();
    float dt = Engine::Require().GetTime().DeltaTime();

    Vector3 targetPos = _target->Position();
    Vector3 centre = targetPos + centerOffset;
    Vector3 head = targetPos + headOffset;
    float originalTargetAngle = _target->EulerAngles().y;
    float currentAngle = camera.EulerAngles().y;
    float targetAngle = originalTargetAngle;

    if (Input::GetButton("Fire2")) snap = true;
    if (snap) {
        // Tested against the angle before this step's move, so a snap that arrives now is ended by
        // a later step.
        if (AngleDistance(currentAngle, originalTargetAngle) < 3) snap = false;
        currentAngle =
            FloatMath::SmoothDampAngle(currentAngle, targetAngle, angleVelocity, snapSmoothLag, snapMaxSpeed, dt);
    } else {
        // While the controller's timer is below the timeout, the camera's own yaw is the target,
        // so it stops swinging.
        if (mover->LockCameraTimer() < lockCameraTimeout) targetAngle = currentAngle;
        // A character walking backwards towards the camera would otherwise make it swing round.
        // With the camera at 0 and the character at 180, the target becomes 360, which is where
        // the camera already is.
        if (AngleDistance(currentAngle, targetAngle) > 160 && mover->IsMovingBackwards()) targetAngle += 180;
        currentAngle = FloatMath::SmoothDampAngle(currentAngle, targetAngle, angleVelocity, angularSmoothLag,
                                              angularMaxSpeed, dt);
    }

    float wantedHeight = centre.y + height;
    // With a resting target of 4, a jump that wants 5 changes nothing; only below 4 or above 9 is
    // followed. The large initial targetHeight makes the first step accept its wanted height even
    // in mid-jump.
    if (!mover->IsJumping() || wantedHeight < targetHeight || wantedHeight > targetHeight + 5)
        targetHeight = wantedHeight;
    float currentHeight = FloatMath::SmoothDamp(camera.Position().y, targetHeight, heightVelocity,
                                            heightSmoothLag, std::numeric_limits<float>::infinity(), dt);

    // At yaw 0 and distance 7 this is 7 behind the centre along z; the height is then overwritten
    // by the smoothed one.
    Vector3 place = centre + Quaternion::Euler(0, currentAngle, 0) * Vector3{0, 0, -1} * distance;
    place.y = currentHeight;
    camera.SetPosition(place);
    SetUpRotation(centre, head);
}

void ThirdPersonCamera2::SetUpRotation(Vector3 centerPos, Vector3) {
    SceneObject* cameraObject = cameraTransform.Get();
    if (!cameraObject) return;
    Transform& camera = cameraObject->GetTransform();
    Vector3 toCentre = centerPos - camera.Position();
    Quaternion yaw = Quaternion::LookRotation({toCentre.x, 0, toCentre.z});
    // The base pitch comes from the configured distance and height, not from the actual position:
    // 7 and 3 look down by about 23 degrees.
    Vector3 relative = Vector3::Forward() * distance + Vector3{0, -1, 0} * height;
    camera.SetRotation(yaw * Quaternion::LookRotation(relative));
    Camera* view = m_CameraTransformCamera.Get();
    if (!view) return;

    // Taken after the rotation above, since the rays depend on it. One runs through the middle of
    // the view, the other through the clamp line.
    Ray centreRay = view->ViewportPointToRay({0.5f, 0.5f, 1});
    Ray topRay = view->ViewportPointToRay({0.5f, clampHeadPositionScreenSpace, 1});
    Vector3 centreRayPos = centreRay.GetPoint(distance);
    Vector3 topRayPos = topRay.GetPoint(distance);
    // Rounding can push the dot product of two unit vectors just past 1, where acos would return
    // NaN.
    float cosine =
        Clamp(Vector3::Dot(centreRay.direction.Normalized(), topRay.direction.Normalized()), -1, 1);
    float a = std::acos(cosine) * kRad2Deg;
    float span = centreRayPos.y - topRayPos.y;
    // Rays of one height (a camera looking straight down) give no measure: leave the tilt.
    if (span == 0) return;
    // Converts the centre's height offset from the middle ray into degrees by proportion. With ray
    // heights 1 and 3, a = 20 and the centre at 5, extra is (1 - 5) * 20 / -2 = 40. That is past
    // the clamp line by 20, so the camera turns by -20 about its own x axis.
    float extra = (centreRayPos.y - centerPos.y) * a / span;
    if (extra >= a) camera.SetRotation(camera.Rotation() * Quaternion::Euler(-(extra - a), 0, 0));
}
