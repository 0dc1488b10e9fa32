#pragma once
// Simple shapes made at run time: an object with a mesh renderer of the shape's built-in mesh and the
// matching collider, at the origin of the active scene, without a material.
//
//   SceneObject* marker = CreatePrimitive(PrimitiveType::Sphere);   // mesh "Sphere", radius 0.5
#include "platform/engine/SceneObject.h"

namespace platform {

enum class PrimitiveType { Sphere };

// The object is named after the shape ("Sphere").
SceneObject* CreatePrimitive(PrimitiveType type);

}  // namespace platform
