/*
 * Manages the materials of renderers and binds skinned meshes to skeletons. One material list
 * serves both the shared and the own state, and a flag tells which it holds. Bones are stored as
 * object handles and turned back into transforms on each request, so a bone whose object is gone
 * reads as null. Binding goes by name, which lets a part from one model follow another model's
 * skeleton.
 */
#include "platform/engine/Renderer.h"

#include "platform/engine/SceneObject.h"

namespace platform {

namespace {
// Tests a node before its children, so among equal names the first in depth-first order wins.
Transform* FindAtOrBelow(Transform& from, const std::string& name) {
    if (from.Object().Name() == name) return &from;
    for (int i = 0; i < from.ChildCount(); ++i)
        if (Transform* found = FindAtOrBelow(*from.GetChild(i), name)) return found;
    return nullptr;
}

Handle<SceneObject> ObjectHandle(Transform* t) {
    return t ? t->Object().GetHandle() : Handle<SceneObject>();
}

Transform* TransformOf(const Handle<SceneObject>& h) {
    SceneObject* o = h.Get();
    return o ? &o->GetTransform() : nullptr;
}
}  // namespace

// ---- Renderer ----

void Renderer::SetSharedMaterials(std::vector<MaterialPtr> materials) {
    materials_ = std::move(materials);
    ownMaterials_ = false;
}

void Renderer::SetSharedMaterial(MaterialPtr material) {
    if (materials_.empty())
        materials_.push_back(std::move(material));
    else
        materials_.front() = std::move(material);
    // Clearing the flag makes the next GetMaterials copy the new material instead of handing out
    // the shared one.
    ownMaterials_ = false;
}

const std::vector<MaterialPtr>& Renderer::GetMaterials() {
    if (!ownMaterials_) {
        // Copies replace the originals in the same list, so SharedMaterials returns them too from
        // now on. Null entries stay, which keeps the slots in place.
        for (auto& m : materials_)
            if (m) m = std::make_shared<Material>(*m);
        ownMaterials_ = true;
    }
    return materials_;
}

Material* Renderer::GetMaterial() {
    const auto& own = GetMaterials();
    return own.empty() ? nullptr : own.front().get();
}

// ---- SkinnedMeshDrawer ----

std::vector<Transform*> SkinnedMeshDrawer::Bones() const {
    std::vector<Transform*> out;
    out.reserve(bones_.size());
    for (auto& b : bones_)
        out.push_back(TransformOf(b));
    return out;
}

Transform* SkinnedMeshDrawer::RootBone() const {
    return TransformOf(rootBone_);
}

void SkinnedMeshDrawer::SetBones(const std::vector<Transform*>& bones) {
    bones_.clear();
    for (Transform* t : bones)
        bones_.push_back(ObjectHandle(t));
}

void SkinnedMeshDrawer::SetRootBone(Transform* bone) {
    rootBone_ = ObjectHandle(bone);
}

std::vector<std::string> SkinnedMeshDrawer::BindBones(Transform& skeleton) {
    std::vector<std::string> missing;
    bones_.clear();
    for (auto& name : boneNames) {
        Transform* t = FindAtOrBelow(skeleton, name);
        if (!t) missing.push_back(name);
        // A missing bone still takes a slot, so index i here matches boneNames[i].
        bones_.push_back(ObjectHandle(t));
    }
    // Reset first, so that a root from an earlier binding does not survive an empty name.
    rootBone_ = {};
    if (!rootBoneName.empty()) {
        Transform* t = FindAtOrBelow(skeleton, rootBoneName);
        if (!t) missing.push_back(rootBoneName);
        rootBone_ = ObjectHandle(t);
    }
    return missing;
}

std::vector<std::string> SkinnedMeshDrawer::TakePart(const SkinnedMeshDrawer& other,
                                                       Transform& skeleton) {
    sharedMesh = other.sharedMesh;
    boneNames = other.boneNames;
    rootBoneName = other.rootBoneName;
    std::vector<MaterialPtr> copies;
    copies.reserve(other.SharedMaterials().size());
    for (auto& m : other.SharedMaterials())
        copies.push_back(m ? std::make_shared<Material>(*m) : nullptr);
    SetSharedMaterials(std::move(copies));
    // Binding has to come last, since it reads the names just taken over.
    return BindBones(skeleton);
}

}  // namespace platform
