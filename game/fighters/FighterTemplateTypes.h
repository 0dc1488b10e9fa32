#pragma once
// The component types that character, weapon, voice and camera templates of the asset packs may name:
// the model, the fighter, the weapon, the voice set, the cut-in camera, the capsule mover, sphere and box
// colliders, the aura volume, the network view and the player network component.
//
//   RegisterFighterTemplateTypes(engine.Single<platform::TemplateComponents>());
namespace platform {
class TemplateComponents;
}

void RegisterFighterTemplateTypes(platform::TemplateComponents& types);
