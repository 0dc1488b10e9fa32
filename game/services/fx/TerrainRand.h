#pragma once
// Settings for scattering copies of a template over a terrain with random rotations, used while a scene
// is made; it does nothing at run time.
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/SceneObject.h"

class TerrainRand : public platform::Component {
public:
    platform::Handle<platform::SceneObject> prefab;
    int count = 1000;
    float randomRotationX = 0;
    float randomRotationY = 0;
    float randomRotationZ = 0;
    static constexpr auto CopyMembers() { return platform::CopyRemapped(&TerrainRand::prefab); }
};
