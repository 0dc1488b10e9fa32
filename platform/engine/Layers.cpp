/*
 * Keeps the table that turns layer names into indices and masks, and puts object trees on a layer
 * by index or name. An empty string marks an unnamed slot, and -1 stands for "no such layer"
 * throughout, so lookups can be passed straight on to MaskOf or a range check.
 */
#include "platform/engine/Layers.h"

#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneObject.h"

namespace platform {

Layers::Layers() {
    names_[0] = "Default";
    names_[1] = "TransparentFX";
    names_[2] = "Ignore Raycast";
    names_[4] = "Water";
    names_[kUI] = "UI";
}

int Layers::NameToLayer(std::string_view name) const {
    // Unnamed slots hold empty strings, so without this an empty name would match layer 3, the
    // first of them.
    if (name.empty()) return -1;
    for (int i = 0; i < kCount; ++i)
        if (names_[i] == name) return i;
    return -1;
}

std::string Layers::LayerToName(int layer) const {
    if (layer < 0 || layer >= kCount) return "";
    return names_[layer];
}

int Layers::Define(const std::string& name, int layer) {
    if (name.empty()) return -1;
    // Checked before the index, so Define("Water", 10) on a new table returns 4 and leaves layer
    // 10 alone.
    if (int existing = NameToLayer(name); existing >= 0) return existing;
    if (layer < 0) {
        // Setting layer ends the loop. On a new table the first name gets 8; the unnamed slots 3,
        // 6 and 7 are passed over.
        for (int i = kFirstUserLayer; i < kCount && layer < 0; ++i)
            if (names_[i].empty()) layer = i;
        if (layer < 0) return -1;
    }
    if (layer >= kCount) return -1;
    names_[layer] = name;
    return layer;
}

uint32_t Layers::GetMask(std::initializer_list<std::string_view> names) const {
    uint32_t mask = 0;
    // An unknown name gives -1, whose mask is 0. "Default" and "UI" give 1 | 32 = 33.
    for (auto name : names)
        mask |= MaskOf(NameToLayer(name));
    return mask;
}

bool SetLayerRecursively(SceneObject& object, int layer) {
    if (layer < 0 || layer >= Layers::kCount) {
        Log::Warning("Layer " + std::to_string(layer) + " is out of range; " + object.Name() +
                     " keeps its layer");
        return false;
    }
    object.SetLayerRecursively(layer);
    return true;
}

bool SetLayerRecursively(SceneObject& object, std::string_view layerName) {
    Engine* engine = Engine::Current();
    // Without a current engine there is no table, so the name counts as unknown.
    int layer = engine ? engine->Single<Layers>().NameToLayer(layerName) : -1;
    if (layer < 0) {
        Log::Warning("Unknown layer \"" + std::string(layerName) + "\"; " + object.Name() +
                     " keeps its layer");
        return false;
    }
    object.SetLayerRecursively(layer);
    return true;
}

}  // namespace platform
