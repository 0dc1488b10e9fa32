/*
 * Offsets the object each frame from its stored start position, not from where it stands now, so
 * the sway cannot add up into a drift.
 */
#include "game/services/fx/CameraShake.h"

#include "platform/engine/SceneObject.h"

void CameraShake::Start() {
    myTransform = &GetTransform();
    initPos = myTransform->Position();
    noiseBigX = Noise(bigSpeed);
    noiseBigY = Noise(bigSpeed);
    noiseSmallX = Noise(smallSpeed);
    noiseSmallY = Noise(smallSpeed);
}

void CameraShake::Update() {
    // With the default radii, samples of 1 from both sources give 1 * 3 + 1 * 0.5 = 3.5.
    float x = noiseBigX.Update() * bigRadius + noiseSmallX.Update() * smallRadius;
    float y = noiseBigY.Update() * bigRadius + noiseSmallY.Update() * smallRadius;
    myTransform->SetPosition(initPos + platform::Vector3{x, y, 0});
}
