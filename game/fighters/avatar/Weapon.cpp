/*
 * Fills a weapon component from template properties, finds its emit anchor when woken, and works
 * out its direction of movement each frame. The anchor's name is read from the template first and
 * turned into an object handle afterwards, once the weapon can search its own transform.
 */
#include "game/fighters/avatar/Weapon.h"

#include "platform/engine/TemplateComponents.h"

void Weapon::RegisterTemplateType(platform::TemplateComponents& types) {
    types.Register("Weapon",
                   [](platform::SceneObject& object, const platform::Json& properties,
                      const platform::AssetResolver&) -> platform::Status {
                       auto* weapon = object.AddComponent<Weapon>();
                       struct TextField {
                           const char* key;
                           std::string Weapon::*field;
                       };
                       // Each key is paired with the member it fills, so a new text property needs
                       // only a new row. An absent key keeps the member's default; a value of the
                       // wrong type fails the whole component with a message naming the key.
                       static constexpr TextField kTexts[] = {
                           {"SlashPrefabName", &Weapon::SlashPrefabName},
                           {"StabPrefabName", &Weapon::StabPrefabName},
                           {"SlashAudioClipName", &Weapon::SlashAudioClipName},
                           {"StabAudioClipName", &Weapon::StabAudioClipName},
                           {"HitPrefabName", &Weapon::HitPrefabName},
                           {"EmitAnchor", &Weapon::emitAnchorName},
                       };
                       for (const TextField& text : kTexts) {
                           auto it = properties.find(text.key);
                           if (it == properties.end()) continue;
                           if (!it->is_string())
                               return platform::Status::Failure(std::string(text.key) + ": expected text");
                           weapon->*text.field = it->get<std::string>();
                       }
                       if (auto dagger = properties.find("IsDagger"); dagger != properties.end()) {
                           if (!dagger->is_boolean())
                               return platform::Status::Failure("IsDagger: expected boolean");
                           weapon->IsDagger = dagger->get<bool>();
                       }
                       return platform::Success();
                   });
}

void Weapon::WhenWoken() {
    // An anchor that is already set is kept, and an empty name means there is nothing to look for.
    if (EmitAnchor || emitAnchorName.empty()) return;
    if (platform::Transform* anchor = GetTransform().Find(emitAnchorName))
        EmitAnchor = anchor->Object().GetHandle();
}

void Weapon::Update() {
    platform::Vector3 position = GetTransform().Position();
    platform::Vector3 moved = position - lastPos;
    // A weapon that has not moved gets a zero direction, which also avoids dividing by a length of
    // 0.
    Dir = moved.Magnitude() > 0 ? moved / moved.Magnitude() : platform::Vector3();
    // Stored last, because the movement above is measured against the previous frame's position.
    lastPos = position;
}
