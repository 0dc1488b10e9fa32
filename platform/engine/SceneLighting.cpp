/*
 * Gives each engine a single SceneLighting instance, and reaches the current engine's one through
 * Engine::Require.
 */
#include "platform/engine/SceneLighting.h"

#include "platform/engine/Engine.h"

namespace platform {

SceneLighting& SceneLighting::Of(Engine& engine) {
    return engine.Single<SceneLighting>();
}

SceneLighting& SceneLighting::Current() {
    return Of(Engine::Require());
}

}  // namespace platform
