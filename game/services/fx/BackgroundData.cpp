/*
 * Writes the stage's settings straight into the current scene lighting and saves nothing to
 * restore, so they stay until other code overwrites them.
 */
#include "game/services/fx/BackgroundData.h"

#include "platform/engine/SceneLighting.h"

void BackgroundData::WhenEnabled() {
    platform::SceneLighting& env = platform::SceneLighting::Current();
    if (SkyboxMat) env.skybox = SkyboxMat;
    env.ambientMode = platform::AmbientMode::Flat;
    env.ambientLight = Ambient;
    env.ambientIntensity = 1;
    env.fog = Fog > 0;
    // With fog off, the remaining fog settings keep their earlier values.
    if (!env.fog) return;
    env.fogColor = FogColor;
    env.fogDensity = Fog;
    env.fogMode = platform::FogMode::Linear;
    env.fogStartDistance = FogStartDistance;
    env.fogEndDistance = FogDistance;
}
