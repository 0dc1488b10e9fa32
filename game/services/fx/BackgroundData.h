#pragma once
// A stage's environment, applied each time it is enabled: the skybox (when set), a flat ambient light,
// and linear fog from FogStartDistance to FogDistance while Fog (the density) is above 0, else no fog.
//
//   auto* env = stage->AddComponent<BackgroundData>();
//   env->Fog = 0.02f;  env->FogDistance = 80;  env->FogColor = {0.6f, 0.7f, 0.8f, 1};
#include "platform/core/Math.h"
#include "platform/engine/Component.h"
#include "platform/engine/Material.h"

class BackgroundData : public platform::Component {
public:
    platform::MaterialPtr SkyboxMat;
    // Not read.
    float HDRWet = 0;
    float Fog = 0;
    float FogDistance = 0;
    float FogStartDistance = 15;
    platform::Color Ambient{0, 0, 0.05f, 1};
    platform::Color FogColor;

protected:
    void WhenEnabled() override;
};
