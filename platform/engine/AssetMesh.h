#pragma once
// The drawable part of an object built from a template: its mesh, materials and bones as data. Swapping a
// part replaces the mesh and materials; the bones are found by name in the object's tree.
#include <string>
#include <vector>

#include "platform/engine/AssetTemplate.h"
#include "platform/engine/Component.h"

namespace platform {

class Transform;

class AssetMesh : public Component {
public:
    AssetMesh() = default;
    explicit AssetMesh(MeshPartData part) : part_(std::move(part)) {}

    const MeshPartData& Part() const { return part_; }
    void SetPart(MeshPartData part) { part_ = std::move(part); }
    const std::string& MeshName() const { return part_.mesh; }
    std::vector<MaterialData>& Materials() { return part_.materials; }
    const std::vector<MaterialData>& Materials() const { return part_.materials; }
    // The first material; null when there is none.
    MaterialData* SharedMaterial() { return part_.materials.empty() ? nullptr : &part_.materials.front(); }

    // The bones by name, searched below the root of this object's tree; null entries for missing ones.
    std::vector<Transform*> ResolveBones() const;
    Transform* RootBone() const;

private:
    MeshPartData part_;
};

}  // namespace platform
