/*
 * Keeps the global values as one engine's single instance, so two engines never share them;
 * Globals needs a current engine.
 */
#include "platform/engine/Shader.h"

#include "platform/engine/Engine.h"

namespace platform {

namespace {
struct ShaderGlobals {
    Material values;
};
}  // namespace

Material& Shader::GlobalsOf(Engine& engine) {
    return engine.Single<ShaderGlobals>().values;
}

Material& Shader::Globals() {
    return GlobalsOf(Engine::Require());
}

}  // namespace platform
