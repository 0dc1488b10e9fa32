/*
 * Fills the table that maps a component type name in a template to the handler that builds it. A
 * handler gets the object, the component's JSON properties and an asset resolver; it adds the
 * component first, then reads the properties into its fields and returns a status. Classes with
 * their own RegisterTemplateType register themselves, while engine components and a few simple
 * game components get their handlers here. Those handlers keep no state between calls, so the
 * outcome depends on the arguments and on what the object already carries.
 */
#include "game/fighters/FighterTemplateTypes.h"

#include <utility>

#include "game/arena/BuffPoint.h"
#include "game/fighters/ActionActor.h"
#include "game/fighters/AuraVolume.h"
#include "game/fighters/DamageVolume.h"
#include "game/fighters/Homing.h"
#include "game/fighters/Projectile.h"
#include "game/fighters/ProjectileGenerator.h"
#include "game/fighters/TemplateJson.h"
#include "game/fighters/ai/ActionAI.h"
#include "game/fighters/ai/ActionAI2.h"
#include "game/fighters/avatar/AvatarController.h"
#include "game/fighters/avatar/Weapon.h"
#include "game/fighters/ui/PlayerBoard.h"
#include "game/realtime/ArenaNPCNetwork.h"
#include "game/realtime/ArenaPlayerNetwork.h"
#include "game/services/VoiceProfile.h"
#include "game/services/fx/CameraPath.h"
#include "game/services/fx/SelfDestruct.h"
#include "platform/engine/CharacterMover.h"
#include "platform/engine/Collider.h"
#include "platform/engine/Effects.h"
#include "platform/engine/RigidBody.h"
#include "platform/engine/TemplateComponents.h"
#include "platform/engine/MotionTrail.h"
#include "platform/multiplayer/SyncedView.h"

namespace {

// Pairs a property name with the member it fills, so that one loop can read the whole voice set.
struct VoiceClip {
    const char* key;
    platform::AudioClipPtr VoiceProfile::*field;
};

// Each key is spelled like its field. A new clip needs the field in VoiceProfile and a row here; a
// property with no row is passed over without an error.
constexpr VoiceClip kVoiceClips[] = {
    {"Attack1", &VoiceProfile::Attack1}, {"Attack2", &VoiceProfile::Attack2},
    {"Wound1", &VoiceProfile::Wound1},   {"Wound2", &VoiceProfile::Wound2},
    {"Lose1", &VoiceProfile::Lose1},     {"Lose2", &VoiceProfile::Lose2},
    {"Win1", &VoiceProfile::Win1},       {"Win2", &VoiceProfile::Win2},
    {"Avatar1", &VoiceProfile::Avatar1}, {"Avatar2", &VoiceProfile::Avatar2},
};

// A failure does not take the component off again: it stays on the object, with the clips that
// come before the faulty one in the table already set.
platform::Status AddVoiceProfile(platform::SceneObject& object, const platform::Json& properties,
                                 const platform::AssetResolver& resolve) {
    auto* voice = object.AddComponent<VoiceProfile>();
    for (const VoiceClip& clip : kVoiceClips) {
        auto it = properties.find(clip.key);
        // Clips are optional. A missing key leaves the field as the new component had it.
        if (it == properties.end()) continue;
        // The key goes into the message, so a template with "Attack1": 5 fails with "Attack1:
        // expected text".
        if (!it->is_string()) return platform::Status::Failure(std::string(clip.key) + ": expected text");
        // The text is an asset name, not the sound itself; the resolver turns it into the clip,
        // and the member pointer from the table chooses the field that receives it.
        voice->*clip.field = platform::ResolveAsset<platform::AudioClipData>(resolve, it->get<std::string>());
    }
    return platform::Success();
}

// The resolver has no name because nothing here refers to an asset; the parameter stays so that
// the function fits the same handler signature as AddVoiceProfile.
platform::Status AddCharacterMover(platform::SceneObject& object, const platform::Json& properties,
                                   const platform::AssetResolver&) {
    auto* mover = object.AddComponent<platform::CharacterMover>();
    // Both pairs must have the same type for the braced list to compile, so only float members can
    // join this loop. Other mover settings, such as the centre or the slope limit, are not read
    // from a template here.
    for (auto [key, field] : {std::pair{"radius", &platform::CharacterMover::radius},
                              std::pair{"height", &platform::CharacterMover::height}}) {
        auto it = properties.find(key);
        if (it == properties.end()) continue;
        // Whole numbers pass as well as fractions: "height": 2 is stored as 2.0, while "height":
        // "2" fails with "height: expected number".
        if (!it->is_number()) return platform::Status::Failure(std::string(key) + ": expected number");
        mover->*field = it->get<float>();
    }
    return platform::Success();
}

// The trigger shapes and bodies of hit-volume and projectile templates.
platform::Status ReadCollider(platform::Collider& collider, const platform::Json& properties) {
    // Works on the base class, so the sphere and the box share these two keys. The pairs hold the
    // addresses of the collider's own fields, so values are written straight into the component.
    return template_json::ReadAll(properties, std::pair{"isTrigger", &collider.isTrigger},
                                  std::pair{"center", &collider.center});
}

// Shapes, bodies and trails are engine classes with no RegisterTemplateType of their own here, so
// their property names are fixed in these handlers.
void RegisterPhysicsTypes(platform::TemplateComponents& types) {
    types.Register("SphereCollider",
                   [](platform::SceneObject& object, const platform::Json& properties,
                      const platform::AssetResolver&) -> platform::Status {
                       auto* sphere = object.AddComponent<platform::SphereCollider>();
                       // The shared keys are read before the shape's own one, and a failure there
                       // returns at once with the radius unread. With {"radius": 0.2, "isTrigger":
                       // true}, the trigger flag is set first and the radius of 0.2 second.
                       if (auto s = ReadCollider(*sphere, properties); !s) return s;
                       return template_json::Read(properties, "radius", sphere->radius);
                   });
    types.Register("BoxCollider",
                   [](platform::SceneObject& object, const platform::Json& properties,
                      const platform::AssetResolver&) -> platform::Status {
                       auto* box = object.AddComponent<platform::BoxCollider>();
                       // Same order as for the sphere: a bad shared key is reported before the
                       // size is looked at.
                       if (auto s = ReadCollider(*box, properties); !s) return s;
                       return template_json::Read(properties, "size", box->size);
                   });
    types.Register("RigidBody",
                   [](platform::SceneObject& object, const platform::Json& properties,
                      const platform::AssetResolver&) -> platform::Status {
                       auto* body = object.AddComponent<platform::RigidBody>();
                       // Only these three settings of a body can come from a template. Code that
                       // runs later may override them, as Projectile::Init does when it switches
                       // gravity off.
                       return template_json::ReadAll(properties, std::pair{"mass", &body->mass},
                                                     std::pair{"useGravity", &body->useGravity},
                                                     std::pair{"isKinematic", &body->isKinematic});
                   });
    types.Register("MotionTrail",
                   [](platform::SceneObject& object, const platform::Json& properties,
                      const platform::AssetResolver&) -> platform::Status {
                       // The component is created inside the argument list and its field is handed
                       // over for Read to fill. The object keeps the component, so the field is
                       // still there after the call.
                       return template_json::Read(properties, "time",
                                                  object.AddComponent<platform::MotionTrail>()->time);
                   });
}

// A template's own end of life: the pool takes it as its copies' lifetime.
void RegisterLifetimeTypes(platform::TemplateComponents& types) {
    types.Register("DestroyAfterTime",
                   [](platform::SceneObject& object, const platform::Json& properties,
                      const platform::AssetResolver&) -> platform::Status {
                       return template_json::Read(properties, "time",
                                                  object.AddComponent<platform::DestroyAfterTime>()->time);
                   });
    types.Register("SelfDestruct",
                   [](platform::SceneObject& object, const platform::Json& properties,
                      const platform::AssetResolver&) -> platform::Status {
                       // The key here is "selfdestruct_in", like the field, and not the "time"
                       // that DestroyAfterTime uses; the two are not interchangeable in a
                       // template.
                       return template_json::Read(properties, "selfdestruct_in",
                                                  object.AddComponent<SelfDestruct>()->selfdestruct_in);
                   });
}

}  // namespace

// The delegated classes keep their property names beside their fields, so a change to one of those
// keys belongs in the class and not here. The table is only borrowed for the duration of the call.
void RegisterFighterTemplateTypes(platform::TemplateComponents& types) {
    AvatarController::RegisterTemplateType(types);
    ActionActor::RegisterTemplateType(types);
    Weapon::RegisterTemplateType(types);
    CameraPath::RegisterTemplateType(types);
    ActionAI2::RegisterTemplateType(types);
    Actor::RegisterTemplateType(types);
    DamageVolume::RegisterTemplateType(types);
    ProjectileGenerator::RegisterTemplateType(types);
    Projectile::RegisterTemplateType(types);
    Homing::RegisterTemplateType(types);
    AuraVolume::RegisterTemplateType(types);
    RegisterPhysicsTypes(types);
    RegisterLifetimeTypes(types);
    PlayerBoard::RegisterTemplateType(types);
    BuffPoint::RegisterTemplateType(types);
    types.Register("VoiceProfile", AddVoiceProfile);
    types.Register("CharacterMover", AddCharacterMover);
    // The properties are ignored, so nothing written under this type in a template can make it
    // fail.
    types.Register("SyncedView",
                   [](platform::SceneObject& object, const platform::Json&,
                      const platform::AssetResolver&) -> platform::Status {
                       object.AddComponent<platform::net::SyncedView>();
                       return platform::Success();
                   });
    // Computer-controlled fighters' templates carry their AI.
    types.Register("ActionAI",
                   [](platform::SceneObject& object, const platform::Json&,
                      const platform::AssetResolver&) -> platform::Status {
                       object.AddComponent<ActionAI>();
                       return platform::Success();
                   });
    // The base bodies' view observes their player network component.
    types.Register("ArenaPlayerNetwork",
                   [](platform::SceneObject& object, const platform::Json&,
                      const platform::AssetResolver&) -> platform::Status {
                       auto* network = object.AddComponent<ArenaPlayerNetwork>();
                       // The link is made only when the view is already on the object, so
                       // SyncedView has to be added before this component. In the other order the
                       // handler still succeeds, but the view is not told to observe the network
                       // component.
                       if (auto* view = object.GetComponent<platform::net::SyncedView>())
                           view->AddObserved(network);
                       return platform::Success();
                   });
    // Computer-controlled fighters' network component; its Init makes it the view's stream.
    types.Register("ArenaNPCNetwork",
                   [](platform::SceneObject& object, const platform::Json&,
                      const platform::AssetResolver&) -> platform::Status {
                       object.AddComponent<ArenaNPCNetwork>();
                       return platform::Success();
                   });
}
