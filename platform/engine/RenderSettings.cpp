/*
 * Looks up the render settings kept once per engine, for a given or the current engine.
 */
#include "platform/engine/RenderSettings.h"

#include "platform/engine/Engine.h"

namespace platform {

RenderSettings& RenderSettings::Of(Engine& engine) {
    return engine.Single<RenderSettings>();
}

RenderSettings& RenderSettings::Current() {
    return Of(Engine::Require());
}

}  // namespace platform
