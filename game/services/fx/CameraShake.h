#pragma once
// An idle sway around where the object started: two slow, wide noise sources and two quick, narrow ones
// per axis (x and y), sampled once per frame.
#include "game/services/fx/Noise.h"
#include "platform/core/Math.h"
#include "platform/engine/Component.h"

class CameraShake : public platform::Component {
public:
    platform::Transform* myTransform = nullptr;
    platform::Vector3 initPos;
    float bigRadius = 3;
    float bigSpeed = 0.5f;
    float smallRadius = 0.5f;
    float smallSpeed = 2;
    Noise noiseBigX, noiseBigY, noiseSmallX, noiseSmallY;
    // Set up again when a copy starts.
    static constexpr auto CopyMembers() { return platform::CopyFresh(&CameraShake::myTransform); }

protected:
    void Start() override;
    void Update() override;
};
