#pragma once
// Copies that fighters take from the scene's pool and give back: taken from the pool when the scene has
// one (a plain copy otherwise), given back by being marked dead and switched off, destroyed when they
// carry no pool marker so that nothing is left switched off for ever.
//
//   platform::SceneObject* aura = TakeCopy(*auraTemplate);
//   GiveBackCopy(*aura);
namespace platform {
class SceneObject;
}

platform::SceneObject* TakeCopy(const platform::SceneObject& original);
void GiveBackCopy(platform::SceneObject& copy);
