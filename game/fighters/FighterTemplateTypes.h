#pragma once
// The component types that character, weapon, voice and camera templates of the asset packs may name:
// the model, the fighter, the weapon, the voice set, the cut-in camera, the capsule mover, the network view,
// the player network component, the base actor, hit and aura volumes, projectiles and their shapes and
// bodies.
//
//   RegisterFighterTemplateTypes(engine.Single<platform::TemplateComponents>());
namespace platform {
class TemplateComponents;
}

void RegisterFighterTemplateTypes(platform::TemplateComponents& types);
