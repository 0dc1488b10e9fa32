#pragma once
// Shader values set for every material at once ("global" values), by name, one set per engine. A
// material's own value of the same name is separate; what a shader would pick is the renderer's
// business, so both are kept for tests to read.
//
//   Shader::SetGlobalFloat("_CutInFadeValue", 0.5f);
//   Shader::GetGlobalFloat("_CutInFadeValue");   // 0.5
#include <memory>
#include <string_view>

#include "platform/engine/Material.h"

namespace platform {

class Engine;

class Shader {
public:
    static void SetGlobalFloat(std::string_view name, float value) { Globals().SetFloat(name, value); }
    static float GetGlobalFloat(std::string_view name) { return Globals().GetFloat(name); }
    static void SetGlobalColor(std::string_view name, Color value) { Globals().SetColor(name, value); }
    static Color GetGlobalColor(std::string_view name) { return Globals().GetColor(name); }
    static void SetGlobalVector(std::string_view name, Vector4 value) { Globals().SetVector(name, value); }
    static Vector4 GetGlobalVector(std::string_view name) { return Globals().GetVector(name); }
    static void SetGlobalTexture(std::string_view name, TexturePtr value) {
        Globals().SetTexture(name, value);
    }
    static TexturePtr GetGlobalTexture(std::string_view name) { return Globals().GetTexture(name); }
    static bool HasGlobal(std::string_view name) { return Globals().HasProperty(name); }

    // The current engine's global values, kept as a material of no shader.
    static Material& Globals();
    static Material& GlobalsOf(Engine& engine);
};

}  // namespace platform
