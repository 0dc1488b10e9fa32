#pragma once
// What draws an object: a renderer with shared materials (one set for every copy of a template), its
// own material copies made on first use for per-instance values, and its shadow switches. A mesh
// renderer draws a named mesh; a skinned one also has bones, kept by name and bound to transforms of
// the object's tree, so a part taken from another model can be rebound to this model's skeleton.
//
//   auto* body = model.GetComponentInChildren<SkinnedMeshDrawer>();
//   body->GetMaterial()->SetColor("_OverlayColor", {0.6f, 0.6f, 0.6f, 0});  // this renderer only
//   auto missing = body->BindBones(model.GetTransform());                  // names not found
//   body->shadowCastingMode = ShadowMode::Off;
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Material.h"
#include "platform/engine/SceneObject.h"

namespace platform {

class SceneObject;
class Transform;

enum class ShadowMode { Off, On, TwoSided, ShadowsOnly };

class Renderer : public Component {
public:
    // A copy shares the materials it was given; own copies are made again when asked for.
    static constexpr auto CopyMembers() { return CopyFresh(&Renderer::ownMaterials_); }

    ShadowMode shadowCastingMode = ShadowMode::On;
    bool receiveShadows = true;
    bool CastsShadows() const { return shadowCastingMode != ShadowMode::Off; }

    const std::vector<MaterialPtr>& SharedMaterials() const { return materials_; }
    void SetSharedMaterials(std::vector<MaterialPtr> materials);
    // The first material; null when there is none.
    Material* SharedMaterial() const { return materials_.empty() ? nullptr : materials_.front().get(); }
    void SetSharedMaterial(MaterialPtr material);

    // This renderer's own copies of its materials, made on the first call; null when it has none.
    Material* GetMaterial();
    const std::vector<MaterialPtr>& GetMaterials();
    bool HasOwnMaterials() const { return ownMaterials_; }

    // Enabled on an active object.
    bool IsVisible() const { return IsActiveAndEnabled(); }

private:
    std::vector<MaterialPtr> materials_;
    bool ownMaterials_ = false;
};

class MeshDrawer : public Renderer {
public:
    // The drawn mesh's name.
    std::string mesh;
};

class SkinnedMeshDrawer : public Renderer {
public:
    // A copy's bones inside the copied tree are its own; bones outside it stay as they were.
    static constexpr auto CopyMembers() {
        return std::tuple_cat(Renderer::CopyMembers(),
                              CopyRemapped(&SkinnedMeshDrawer::bones_, &SkinnedMeshDrawer::rootBone_));
    }

    // The drawn mesh's name.
    std::string sharedMesh;
    // The bones that deform the mesh, by name, in the mesh's order.
    std::vector<std::string> boneNames;
    std::string rootBoneName;

    // The bound bones in the mesh's order; null for a bone that is not bound.
    std::vector<Transform*> Bones() const;
    Transform* RootBone() const;
    void SetBones(const std::vector<Transform*>& bones);
    void SetRootBone(Transform* bone);

    // Binds every bone name (and the root bone) to the first transform of that name at or below
    // `skeleton`, depth first. Answers the names not found, whose bones stay unbound.
    std::vector<std::string> BindBones(Transform& skeleton);
    // Takes another renderer's mesh, bone names and materials (as copies of its own, so that this
    // model's values stay its own); the bones are bound again below `skeleton`. Answers the missing names.
    std::vector<std::string> TakePart(const SkinnedMeshDrawer& other, Transform& skeleton);

private:
    std::vector<Handle<SceneObject>> bones_;
    Handle<SceneObject> rootBone_;
};

}  // namespace platform
