/*
 * Finds a mesh's bones by walking the object's tree from its root; nothing is cached, so each call
 * sees the tree as it then is.
 */
#include "platform/engine/AssetMesh.h"

#include <functional>

#include "platform/engine/SceneObject.h"

namespace platform {

namespace {
Transform* FindBelow(Transform& from, const std::string& name) {
    for (int i = 0; i < from.ChildCount(); ++i) {
        Transform* child = from.GetChild(i);
        // A child is tested before its subtree and later siblings, so the first match in that
        // order wins. The starting transform itself is not tested.
        if (child->Object().Name() == name) return child;
        if (Transform* deeper = FindBelow(*child, name)) return deeper;
    }
    return nullptr;
}
}  // namespace

std::vector<Transform*> AssetMesh::ResolveBones() const {
    Transform& root = GetTransform().Root();
    std::vector<Transform*> bones;
    bones.reserve(part_.bones.size());
    for (auto& name : part_.bones)
        bones.push_back(FindBelow(root, name));
    return bones;
}

Transform* AssetMesh::RootBone() const {
    if (part_.rootBone.empty()) return nullptr;
    return FindBelow(GetTransform().Root(), part_.rootBone);
}

}  // namespace platform
