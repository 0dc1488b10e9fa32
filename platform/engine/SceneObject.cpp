/*
 * Implements the object tree and the transforms that hang on it. Parents own their children
 * through shared pointers, and children point back with a plain pointer. World position, rotation
 * and scale are cached: a change marks the subtree dirty, and the next read recomputes from the
 * parent down. Changes to the tree or to active state are passed to the SceneManager, which holds
 * the root lists, wakes components and counts revisions.
 */
#include "platform/engine/SceneObject.h"

#include <algorithm>

#include "platform/engine/SceneManager.h"

namespace platform {

// ---- Transform ----

Transform* Transform::Parent() const {
    return owner_->parent_ ? &owner_->parent_->transform_ : nullptr;
}

// Moves the object with its whole subtree. Without worldPositionStays the local values are kept,
// so the object shifts with its new parent. A root given a null parent returns early and stays in
// the scene it is in.
void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    SceneObject* newParent = parent ? &parent->Object() : nullptr;
    if (newParent == owner_->parent_) return;
    for (SceneObject* p = newParent; p; p = p->parent_)
        if (p == owner_) return;  // never under its own descendant
    // World values and the active state must be read before the object is detached, since both
    // depend on the old chain of parents.
    Vector3 worldPos = Position();
    Quaternion worldRot = Rotation();
    Vector3 worldScale = LossyScale();
    SceneManager& m = owner_->Manager();
    bool wasActive = owner_->ActiveInHierarchy();
    // The shared pointer keeps the object alive between leaving its old list and entering the new
    // one.
    auto self = m.TakeRoot(*owner_);
    if (newParent) {
        newParent->children_.push_back(self);
        owner_->parent_ = newParent;
        owner_->isTemplate_ = newParent->isTemplate_;
    } else {
        // An object that loses its parent joins the active scene, not necessarily the one it came
        // from; the kept scene is the fallback when none is active.
        Scene* scene = m.GetActiveScene();
        m.AddRoot(scene ? *scene : m.KeptScene(), self);
    }
    MarkWorldDirty();
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        // Local scale is world scale divided by the parent's, per axis: 6 under a parent of 2
        // gives 3. On an axis where the parent's scale is 0, the world value is used as it is.
        Vector3 parentScale = newParent ? newParent->transform_.LossyScale() : Vector3::One();
        auto safeDiv = [](float a, float b) { return b == 0 ? a : a / b; };
        SetLocalScale({safeDiv(worldScale.x, parentScale.x), safeDiv(worldScale.y, parentScale.y),
                       safeDiv(worldScale.z, parentScale.z)});
    }
    bool nowActive = owner_->ActiveInHierarchy();
    if (wasActive != nowActive) m.OnHierarchyActiveChanged(*owner_, nowActive);
}

int Transform::ChildCount() const {
    return static_cast<int>(owner_->children_.size());
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= ChildCount()) return nullptr;
    return &owner_->children_[static_cast<size_t>(index)]->transform_;
}

// Roots are counted in their scene's root list. The result is also 0 when there is no list to
// search, as for a template root.
int Transform::SiblingIndex() const {
    const auto* list = owner_->parent_ ? &owner_->parent_->children_ : nullptr;
    if (!list) {
        if (Scene* s = owner_->GetScene()) list = &s->RootObjects();
        if (!list) return 0;
    }
    for (size_t i = 0; i < list->size(); ++i)
        if ((*list)[i].get() == owner_) return static_cast<int>(i);
    return 0;
}

// Works only under a parent; roots keep their order. The index counts positions after removal:
// moving A to 2 in [A, B, C] leaves [B, C], then gives [B, C, A]. Out-of-range values are clamped
// to the ends.
void Transform::SetSiblingIndex(int index) {
    if (!owner_->parent_) return;
    auto& list = owner_->parent_->children_;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& c) { return c.get() == owner_; });
    if (it == list.end()) return;
    // Holds a share of ownership, so that the erase does not destroy the object.
    auto self = *it;
    owner_->manager_->NoteStructureChange();
    list.erase(it);
    index = std::clamp(index, 0, static_cast<int>(list.size()));
    list.insert(list.begin() + index, self);
}

void Transform::SetAsLastSibling() {
    SetSiblingIndex(1 << 30);
}

// Walks one child name per path segment, taking the first match that is not destroyed, inactive
// ones included. An empty path gives this transform itself. There is no backtracking: if the first
// "A" lacks a "B", "A/B" fails even when a second "A" has one.
Transform* Transform::Find(std::string_view path) const {
    const SceneObject* at = owner_;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const SceneObject* next = nullptr;
        for (auto& c : at->children_)
            if (c->name_ == part && !c->destroyed_) {
                next = c.get();
                break;
            }
        if (!next) return nullptr;
        at = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Transform*>(&at->transform_);
}

bool Transform::IsChildOf(const Transform& other) const {
    for (const SceneObject* p = owner_; p; p = p->parent_)
        if (p == other.owner_) return true;
    return false;
}

Transform& Transform::Root() {
    SceneObject* o = owner_;
    while (o->parent_)
        o = o->parent_;
    return o->transform_;
}

void Transform::MarkWorldDirty() {
    // A move may show (a widget entering a clipped region), so it counts as a change of the scene.
    owner_->manager_->NoteChange();
    // Stopping here is enough because Recompute refreshes the parent before clearing its own flag:
    // below a dirty transform everything is dirty already.
    if (worldDirty_) return;
    worldDirty_ = true;
    for (auto& c : owner_->children_) c->transform_.MarkWorldDirty();
}

void Transform::Recompute() const {
    const Transform* p = Parent();
    if (!p) {
        worldPosition_ = localPosition_;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    } else {
        p->Refresh();
        // The parent's TransformPoint, rotation and scale, in that order of operations.
        worldPosition_ = p->worldPosition_ + p->worldRotation_ * Vector3::Scale(p->worldScale_, localPosition_);
        worldRotation_ = p->worldRotation_ * localRotation_;
        worldScale_ = Vector3::Scale(p->worldScale_, localScale_);
    }
    worldDirty_ = false;
}

void Transform::SetPosition(Vector3 world) {
    Transform* p = Parent();
    SetLocalPosition(p ? p->InverseTransformPoint(world) : world);
}

void Transform::SetRotation(Quaternion world) {
    Transform* p = Parent();
    SetLocalRotation(p ? p->Rotation().Inverse() * world : world);
}

Vector3 Transform::TransformPoint(Vector3 local) const {
    Vector3 v = Rotation() * Vector3::Scale(LossyScale(), local);
    return Position() + v;
}

// Undoes TransformPoint in reverse order: translation, rotation, then scale. With an unrotated
// transform at x 10 and scale 2, world x 14 becomes local 2. An axis with scale 0 gives 0, as no
// local value can be recovered.
Vector3 Transform::InverseTransformPoint(Vector3 world) const {
    Vector3 v = Rotation().Inverse() * (world - Position());
    Vector3 s = LossyScale();
    auto safeDiv = [](float a, float b) { return b == 0 ? 0 : a / b; };
    return {safeDiv(v.x, s.x), safeDiv(v.y, s.y), safeDiv(v.z, s.z)};
}

void Transform::LookAt(Vector3 worldTarget, Vector3 up) {
    Vector3 dir = worldTarget - Position();
    // A target at the transform's own position gives no direction, so the rotation is left alone.
    if (dir.SqrMagnitude() > 0) SetRotation(Quaternion::LookRotation(dir, up));
}

// ---- SceneObject ----

SceneObject::SceneObject(std::string name, SceneManager& manager)
    : name_(std::move(name)), manager_(&manager), transform_(*this) {}

SceneObject::~SceneObject() = default;

void SceneObject::SetName(std::string name) {
    if (name == name_) return;
    name_ = std::move(name);
    manager_->NoteChange();
}

void SceneObject::SetLayerRecursively(int layer) {
    layer_ = layer;
    for (auto& c : children_)
        c->SetLayerRecursively(layer);
}

// An object counts as active only if it and every ancestor have their own flag set.
bool SceneObject::ActiveInHierarchy() const {
    if (isTemplate_ || destroyed_) return false;
    for (const SceneObject* o = this; o; o = o->parent_)
        if (!o->activeSelf_) return false;
    return true;
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    manager_->NoteChange();
    // Comparing before and after means that switching an object under an inactive parent only
    // stores its flag; components hear of it when the whole chain becomes active.
    bool was = ActiveInHierarchy();
    activeSelf_ = active;
    bool now = ActiveInHierarchy();
    if (was != now) manager_->OnHierarchyActiveChanged(*this, now);
}

Scene* SceneObject::GetScene() const {
    const SceneObject* root = this;
    while (root->parent_)
        root = root->parent_;
    if (root->isTemplate_) return nullptr;
    return manager_->Resolve(SceneRef(root->sceneId_));
}

void SceneObject::AttachComponent(std::shared_ptr<Component> c, std::type_index type,
                                  ComponentCopier copier) {
    // Owner and type are set and the component is listed before the manager sees it, as waking may
    // run its code. components_ and copiers_ grow together, so an index refers to the same
    // component in both.
    c->owner_ = this;
    c->type_ = type;
    components_.push_back(c);
    copiers_.push_back(copier);
    manager_->RegisterComponent(*c);
    manager_->WakeIfActive(*c);
}

int SceneObject::CallNamed(const std::string& name, const std::any& argument) {
    if (destroyed_) return 0;
    int called = 0;
    // The components present when it began; an operation may add more, and removal waits for the end of
    // the frame, so the list only grows meanwhile.
    size_t count = components_.size();
    for (size_t i = 0; i < count && i < components_.size(); ++i) {
        // The local shared pointer keeps the component alive during the call, even if the vector
        // reallocates.
        std::shared_ptr<Component> c = components_[i];
        if (!c->IsDestroyed() && c->CallOperation(name, argument)) ++called;
    }
    return called;
}

int SceneObject::CallNamedBelow(const std::string& name, const std::any& argument) {
    int called = CallNamed(name, argument);
    // Iterates over a copy, since an operation may add, move or reorder children and invalidate
    // the iterators.
    auto children = children_;
    for (auto& child : children)
        called += child->CallNamedBelow(name, argument);
    return called;
}

// Gives null for an original that has no copy recorded in the map.
SceneObject* CloneMap::Map(SceneObject* original) const {
    auto it = objects_.find(original);
    return it == objects_.end() ? nullptr : it->second;
}

}  // namespace platform
