#include "game/services/BuiltInResources.h"

#include <memory>

#include "game/services/ui/UITemplates.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Layers.h"
#include "platform/engine/Material.h"
#include "platform/engine/Resources.h"

namespace {

struct BuiltInClip {
    const char* path;
    const char* name;
    float length;  // seconds
};

// Headless clips are only a name and a length; the name is the file name, as the music object shows it.
constexpr BuiltInClip kClips[] = {
    {"SFX/op", "op", 96.0f},  // the title track, played as looping music
    {"SFX/se_click", "se_click", 0.18f},
    {"SFX/ok", "ok", 0.45f},
    {"SFX/se_switch", "se_switch", 0.3f},
    {"SFX/connect", "connect", 0.6f},
    {"SFX/radio_1", "radio_1", 0.4f},  // the announcer's crackles
    {"SFX/radio_2", "radio_2", 0.4f},
};

}  // namespace

void RegisterBuiltInResources(platform::Engine& engine) {
    platform::Resources& resources = platform::Resources::Of(engine);
    for (const BuiltInClip& clip : kClips)
        resources.Register(
            clip.path, std::make_shared<platform::AudioClip>(platform::AudioClip{clip.name, clip.length}));
    UITemplates::Register(resources);
    // The battle minimap's camera shows this layer; fighters' markers are drawn in these colours.
    engine.Single<platform::Layers>().Define("Minimap");
    // Friend portraits are built on a layer of their own.
    engine.Single<platform::Layers>().Define("FriendIconPrinterModel");
    for (auto [path, color] : {std::pair{"SolidGreenMark", platform::Color{0, 1, 0, 1}},
                               std::pair{"SolidRedMark", platform::Color{1, 0, 0, 1}}}) {
        auto material = platform::Material::Create("Flat/Color");
        material->SetColor(platform::Material::kColor, color);
        resources.Register(path, std::move(material));
    }
}
