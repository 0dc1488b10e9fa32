#include "game/fighters/FighterTemplateTypes.h"

#include <algorithm>

#include "game/fighters/ActionActor.h"
#include "game/fighters/AuraVolume.h"
#include "game/fighters/avatar/AvatarController.h"
#include "game/fighters/avatar/Weapon.h"
#include "game/realtime/ArenaPlayerNetwork.h"
#include "game/services/VoiceProfile.h"
#include "game/services/fx/CameraPath.h"
#include "platform/engine/CharacterMover.h"
#include "platform/engine/Collider.h"
#include "platform/engine/TemplateComponents.h"
#include "platform/multiplayer/NetworkView.h"

namespace {

struct VoiceClip {
    const char* key;
    platform::AudioClipPtr VoiceProfile::*field;
};

constexpr VoiceClip kVoiceClips[] = {
    {"Attack1", &VoiceProfile::Attack1}, {"Attack2", &VoiceProfile::Attack2},
    {"Wound1", &VoiceProfile::Wound1},   {"Wound2", &VoiceProfile::Wound2},
    {"Lose1", &VoiceProfile::Lose1},     {"Lose2", &VoiceProfile::Lose2},
    {"Win1", &VoiceProfile::Win1},       {"Win2", &VoiceProfile::Win2},
};

platform::Status AddVoiceProfile(platform::SceneObject& object, const platform::Json& properties,
                                 const platform::AssetResolver& resolve) {
    auto* voice = object.AddComponent<VoiceProfile>();
    for (const VoiceClip& clip : kVoiceClips) {
        auto it = properties.find(clip.key);
        if (it == properties.end()) continue;
        if (!it->is_string()) return platform::Status::Failure(std::string(clip.key) + ": expected text");
        voice->*clip.field = platform::ResolveAsset<platform::AudioClipData>(resolve, it->get<std::string>());
    }
    return platform::Success();
}

platform::Status AddCharacterMover(platform::SceneObject& object, const platform::Json& properties,
                                   const platform::AssetResolver&) {
    auto* mover = object.AddComponent<platform::CharacterMover>();
    for (auto [key, field] : {std::pair{"radius", &platform::CharacterMover::radius},
                              std::pair{"height", &platform::CharacterMover::height}}) {
        auto it = properties.find(key);
        if (it == properties.end()) continue;
        if (!it->is_number()) return platform::Status::Failure(std::string(key) + ": expected number");
        mover->*field = it->get<float>();
    }
    return platform::Success();
}

// "isTrigger", "center" and the shape's size, as hit and aura volumes set them.
platform::Status ReadColliderSettings(platform::Collider& collider, const platform::Json& properties) {
    if (auto it = properties.find("isTrigger"); it != properties.end()) {
        if (!it->is_boolean()) return platform::Status::Failure("isTrigger: expected boolean");
        collider.isTrigger = it->get<bool>();
    }
    if (auto it = properties.find("center"); it != properties.end()) {
        if (!it->is_array() || it->size() != 3 ||
            !std::all_of(it->begin(), it->end(), [](auto& v) { return v.is_number(); }))
            return platform::Status::Failure("center: expected three numbers");
        collider.center = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
    }
    return platform::Success();
}

platform::Status AddSphereCollider(platform::SceneObject& object, const platform::Json& properties,
                                   const platform::AssetResolver&) {
    auto* sphere = object.AddComponent<platform::SphereCollider>();
    if (auto it = properties.find("radius"); it != properties.end()) {
        if (!it->is_number() || it->get<float>() < 0)
            return platform::Status::Failure("radius: expected a size");
        sphere->radius = it->get<float>();
    }
    return ReadColliderSettings(*sphere, properties);
}

platform::Status AddBoxCollider(platform::SceneObject& object, const platform::Json& properties,
                                const platform::AssetResolver&) {
    auto* box = object.AddComponent<platform::BoxCollider>();
    if (auto it = properties.find("size"); it != properties.end()) {
        if (!it->is_array() || it->size() != 3 || !std::all_of(it->begin(), it->end(), [](auto& v) {
                return v.is_number() && v.template get<float>() >= 0;
            }))
            return platform::Status::Failure("size: expected three sizes");
        box->size = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
    }
    return ReadColliderSettings(*box, properties);
}

}  // namespace

void RegisterFighterTemplateTypes(platform::TemplateComponents& types) {
    AvatarController::RegisterTemplateType(types);
    ActionActor::RegisterTemplateType(types);
    Weapon::RegisterTemplateType(types);
    AuraVolume::RegisterTemplateType(types);
    CameraPath::RegisterTemplateType(types);
    types.Register("VoiceProfile", AddVoiceProfile);
    types.Register("CharacterMover", AddCharacterMover);
    types.Register("SphereCollider", AddSphereCollider);
    types.Register("BoxCollider", AddBoxCollider);
    types.Register("NetworkView",
                   [](platform::SceneObject& object, const platform::Json&,
                      const platform::AssetResolver&) -> platform::Status {
                       object.AddComponent<platform::net::NetworkView>();
                       return platform::Success();
                   });
    // The base bodies' view observes their player network component.
    types.Register("ArenaPlayerNetwork",
                   [](platform::SceneObject& object, const platform::Json&,
                      const platform::AssetResolver&) -> platform::Status {
                       auto* network = object.AddComponent<ArenaPlayerNetwork>();
                       if (auto* view = object.GetComponent<platform::net::NetworkView>())
                           view->AddObserved(network);
                       return platform::Success();
                   });
}
