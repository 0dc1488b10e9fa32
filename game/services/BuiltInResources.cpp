#include "game/services/BuiltInResources.h"

#include <memory>

#include "game/services/ui/UITemplates.h"
#include "platform/engine/Engine.h"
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
};

}  // namespace

void RegisterBuiltInResources(platform::Engine& engine) {
    platform::Resources& resources = platform::Resources::Of(engine);
    for (const BuiltInClip& clip : kClips)
        resources.Register(
            clip.path, std::make_shared<platform::AudioClip>(platform::AudioClip{clip.name, clip.length}));
    UITemplates::Register(resources);
}
