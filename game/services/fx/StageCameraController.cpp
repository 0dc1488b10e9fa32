/*
 * Focus takes priority over Target, and both branches recompute the position from scratch, so no
 * drift builds up.
 */
#include "game/services/fx/StageCameraController.h"

#include <cmath>

#include "platform/engine/Engine.h"

using namespace platform;

void StageCameraController::Update() {
    Transform& t = GetTransform();
    if (SceneObject* focus = Focus.Get()) {
        Transform& f = focus->GetTransform();
        // Aims 1.5 above the focus's origin; the camera stands 2 units ahead of that point and
        // looks back.
        Vector3 eye = f.Position() + Vector3{0, 1.5f, 0};
        t.SetPosition(eye + f.Forward().Normalized() * 2);
        t.LookAt(eye);
    } else if (SceneObject* target = Target.Get()) {
        Vector3 at = target->GetTransform().Position();
        Vector3 dir = (at - t.Position()).Normalized();
        t.LookAt(at);
        Vector3 p = at - dir * Distance;
        auto time = static_cast<float>(Engine::Require().GetTime().GameTime());
        // Overwrites x and y with world values, x within -2..2 and y within 0..0.5, so Distance
        // survives in z alone.
        p.x = 2 * std::sin(0.5f * time);
        p.y = 0.25f * std::sin(2 * time) + 0.25f;
        t.SetPosition(p);
    }
}
