#pragma once
// The component on the root of every weapon template: the names of the trails, sounds and hit effect that
// belong to the weapon, whether it is a dagger, the point trails start from, and the hand that holds it.
// Every frame it keeps the unit direction in which it moved.
//
//   if (auto* weapon = copy->GetComponent<Weapon>()) weapon->IsLeftHand = !isRight;
#include <string>

#include "platform/core/Math.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"

namespace platform {
class TemplateComponents;
}

class Weapon : public platform::Component {
public:
    std::string SlashPrefabName;
    std::string StabPrefabName;
    std::string SlashAudioClipName;
    std::string StabAudioClipName;
    std::string HitPrefabName;
    bool IsDagger = false;
    platform::Handle<platform::SceneObject> EmitAnchor;
    platform::Vector3 Dir;
    bool IsLeftHand = false;
    platform::Vector3 lastPos;

    static constexpr auto CopyMembers() { return platform::CopyRemapped(&Weapon::EmitAnchor); }

    // Lets weapon templates name the type "Weapon" with its five names, "IsDagger" and "EmitAnchor" (the
    // name of an object of the template).
    static void RegisterTemplateType(platform::TemplateComponents& types);

    // The name of the emit anchor on the template, found when the copy wakes.
    std::string emitAnchorName;

protected:
    void WhenWoken() override;
    void Update() override;
};
