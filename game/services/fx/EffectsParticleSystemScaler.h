#pragma once
// An effect's particle scale as set for the editor; at run time it only remembers the scale it started with.
#include "platform/engine/Component.h"

class EffectsParticleSystemScaler : public platform::Component {
public:
    float particlesScale = 1;
    float oldScale = 0;

protected:
    void Start() override { oldScale = particlesScale; }
};
