#pragma once
// The scene's environment as a renderer would use it: the skybox, the ambient light and the fog. One
// per engine; scenes set it when they are enabled, tests read it.
//
//   SceneLighting& env = SceneLighting::Current();
//   env.ambientMode = AmbientMode::Flat;
//   env.ambientLight = {0, 0, 0.05f, 1};
//   env.fog = true;  env.fogMode = FogMode::Linear;  env.fogStartDistance = 15;  env.fogEndDistance = 60;
#include "platform/core/Math.h"
#include "platform/engine/Material.h"

namespace platform {

class Engine;

// Flat: one colour for all ambient light.
enum class AmbientMode { Skybox, Trilight, Flat };
enum class FogMode { Linear, Exponential, ExponentialSquared };

struct SceneLighting {
    MaterialPtr skybox;
    AmbientMode ambientMode = AmbientMode::Skybox;
    Color ambientLight{0.2f, 0.2f, 0.2f, 1};
    float ambientIntensity = 1;
    bool fog = false;
    FogMode fogMode = FogMode::ExponentialSquared;
    Color fogColor{0.5f, 0.5f, 0.5f, 1};
    float fogDensity = 0.01f;
    float fogStartDistance = 0;
    float fogEndDistance = 300;

    static SceneLighting& Current();
    static SceneLighting& Of(Engine& engine);
};

}  // namespace platform
