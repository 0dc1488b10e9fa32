/*
 * Walks an avatar to a tapped floor point. Move only changes targetPosition; Update then steps
 * cachedPosition toward it each frame, writes it to the transform, turns the avatar and derives
 * State, from which the clip is chosen. Start must run first, as it caches the transform and makes
 * target and position equal, so the avatar begins standing.
 */
#include "game/lobby/LobbyPlayerController.h"

#include "game/data/assets/FileManager.h"
#include "platform/engine/Animation.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Collider.h"
#include "platform/engine/ColliderPointer.h"
#include "platform/engine/Engine.h"
#include "platform/engine/FloatMath.h"
#include "platform/engine/Physics.h"
#include "platform/engine/SceneObject.h"

void LobbyPlayerController::Start() {
    cachedTransform = &GetTransform();
    cachedPosition = targetPosition = cachedTransform->LocalPosition();
    platform::Animation* animation = Object().GetComponent<platform::Animation>();
    // Without an animation component the avatar still walks, only without clips.
    if (!animation) return;
    myAnim = animation->HandleOf<platform::Animation>();
    for (const std::string& name : {IdleAnimationName, RunAnimationName})
        if (platform::AnimationClipDataPtr clip = FileManager::LoadAnimation(name)) animation->AddClip(clip, name);
}

void LobbyPlayerController::Move() {
    if (!isControllable) return;
    platform::Camera* camera = platform::Camera::Main();
    if (!camera) return;
    const platform::Ray ray = camera->ScreenPointToRay(platform::Vector3(platform::ColliderPointer::Position()));
    platform::RayHit hit;
    // Only the nearest hit counts, so an object standing on the floor blocks the tap.
    if (!platform::Physics::Raycast(ray, hit) || !hit.collider) return;
    if (hit.collider->Object().Tag() == kGroundTag) targetPosition = hit.point;
}

void LobbyPlayerController::Update() {
    if (isControllable && cachedTransform) {
        if (targetPosition != cachedPosition) {
            const float dt = platform::Engine::Require().GetTime().DeltaTime();
            // The step is capped at the target, so the two positions become equal and the walk
            // ends. At 60 frames a second a step is 5 / 60, about 0.083 units.
            cachedPosition = platform::FloatMath::MoveTowards(cachedPosition, targetPosition, kMoveSpeed * dt);
            cachedTransform->SetLocalPosition(cachedPosition);
            const platform::Vector3 toTarget = targetPosition - cachedPosition;
            // Once there (or within rounding of it, where the direction is noise), the avatar keeps
            // facing the way it walked.
            if (toTarget.SqrMagnitude() > kTurnEpsilon * kTurnEpsilon) {
                const platform::Vector3 facing =
                    platform::FloatMath::RotateTowards(cachedTransform->Forward(), toTarget, kTurnSpeed * dt, 0);
                if (facing.SqrMagnitude() > 0)
                    cachedTransform->SetRotation(platform::Quaternion::LookRotation(facing));
            }
            // The arriving frame still counts as walking; State returns to 0 on the next one.
            State = 1;
        } else {
            State = 0;
        }
    }
    // Runs even when the avatar is not controllable, so the clip follows whatever State was left
    // at.
    platform::Animation* animation = myAnim.Get();
    if (!animation) return;
    const std::string& clip = State == 0 ? IdleAnimationName : RunAnimationName;
    // Starting the fade only when the clip is not playing keeps it from restarting every frame.
    if (!animation->IsPlaying(clip)) animation->CrossFade(clip);
}
