/*
 * Builds a ready-made object by joining a mesh drawer with a collider of matching size.
 */
#include "platform/engine/Primitives.h"

#include "platform/engine/Collider.h"
#include "platform/engine/Renderer.h"
#include "platform/engine/SceneManager.h"

namespace platform {

SceneObject* CreatePrimitive(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::Sphere: {
            SceneObject* sphere = CreateObject("Sphere");
            sphere->AddComponent<MeshDrawer>()->mesh = "Sphere";
            sphere->AddComponent<SphereCollider>()->radius = 0.5f;
            return sphere;
        }
    }
    // Reached only by a value outside the enumerators; no object has been made then.
    return nullptr;
}

}  // namespace platform
