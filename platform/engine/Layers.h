#pragma once
// Object layers by name: 32 of them, as render culling masks and ray casts select objects by layer.
// One table per engine; game code names its own layers once at start-up.
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace platform {

class SceneObject;

class Layers {
public:
    static constexpr int kCount = 32;
    static constexpr int kDefault = 0;
    static constexpr int kUI = 5;
    // Layers below this are the engine's own; Define without an index takes the first free one from here.
    static constexpr int kFirstUserLayer = 8;

    // "Default" (0), "TransparentFX" (1), "Ignore Raycast" (2), "Water" (4) and "UI" (5).
    Layers();

    // -1 for a name that is not defined (or is empty).
    int NameToLayer(std::string_view name) const;
    // "" for a layer without a name or out of range.
    std::string LayerToName(int layer) const;
    // Names a layer. Without an index, the first unnamed user layer; the layer's index, or -1 when the
    // name is empty, all user layers are taken, or the index is out of range. A name that is already
    // defined keeps its layer.
    int Define(const std::string& name, int layer = -1);
    // A mask of the named layers; unknown names add nothing.
    uint32_t GetMask(std::initializer_list<std::string_view> names) const;

    static constexpr uint32_t Everything() { return 0xffffffffu; }
    static constexpr uint32_t MaskOf(int layer) { return layer >= 0 && layer < kCount ? 1u << layer : 0u; }

private:
    std::array<std::string, kCount> names_;
};

// Puts the object and every object below it on the layer. False (and a warning) for a layer out of range.
bool SetLayerRecursively(SceneObject& object, int layer);
// The same by layer name, looked up in the current engine's table; false (and a warning) when unknown.
bool SetLayerRecursively(SceneObject& object, std::string_view layerName);

}  // namespace platform
