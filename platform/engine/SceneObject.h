#pragma once
// A named object in a scene: a transform in a parent-children tree, an active flag, a layer, a tag
// and components.
#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/engine/Component.h"
#include "platform/engine/Handle.h"
#include "platform/engine/NamedOperations.h"

namespace platform {

class Scene;
class SceneObject;

class Transform {
public:
    explicit Transform(SceneObject& owner) : owner_(&owner) {}

    SceneObject& Object() const { return *owner_; }
    Transform* Parent() const;
    // worldPositionStays keeps the world pose; otherwise the local values are kept.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    int ChildCount() const;
    Transform* GetChild(int index) const;
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    // A child by name, or a path of names separated by '/'.
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform& other) const;
    Transform& Root();

    Vector3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 p) {
        localPosition_ = p;
        MarkWorldDirty();
    }
    Quaternion LocalRotation() const { return localRotation_; }
    void SetLocalRotation(Quaternion q) {
        localRotation_ = q;
        MarkWorldDirty();
    }
    Vector3 LocalScale() const { return localScale_; }
    void SetLocalScale(Vector3 s) {
        localScale_ = s;
        MarkWorldDirty();
    }
    Vector3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }

    // The world pose is kept, and worked out again only after this transform or one above it changed.
    Vector3 Position() const {
        Refresh();
        return worldPosition_;
    }
    void SetPosition(Vector3 world);
    Quaternion Rotation() const {
        Refresh();
        return worldRotation_;
    }
    void SetRotation(Quaternion world);
    Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
    Vector3 LossyScale() const {
        Refresh();
        return worldScale_;
    }

    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    Vector3 TransformDirection(Vector3 local) const { return Rotation() * local; }
    Vector3 InverseTransformDirection(Vector3 world) const { return Rotation().Inverse() * world; }
    Vector3 Forward() const { return Rotation() * Vector3::Forward(); }
    Vector3 Right() const { return Rotation() * Vector3::Right(); }
    Vector3 Up() const { return Rotation() * Vector3::Up(); }
    void Translate(Vector3 delta) { SetPosition(Position() + delta); }
    void Rotate(Vector3 eulerDegrees) { SetLocalRotation(localRotation_ * Quaternion::Euler(eulerDegrees)); }
    void LookAt(Vector3 worldTarget, Vector3 up = Vector3::Up());

private:
    friend class SceneManager;

    // Everything below a transform whose world pose is stale is stale too, so marking stops there.
    void MarkWorldDirty();
    void Refresh() const {
        if (worldDirty_) Recompute();
    }
    void Recompute() const;

    SceneObject* owner_;
    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_ = Vector3::One();
    mutable Vector3 worldPosition_;
    mutable Quaternion worldRotation_;
    mutable Vector3 worldScale_ = Vector3::One();
    mutable bool worldDirty_ = true;
};

class SceneObject : public std::enable_shared_from_this<SceneObject> {
public:
    // Use CreateObject / the scene manager to make objects.
    SceneObject(std::string name, SceneManager& manager);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    const std::string& Name() const { return name_; }
    void SetName(std::string name);
    Transform& GetTransform() { return transform_; }
    const Transform& GetTransform() const { return transform_; }
    int Layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }
    void SetLayerRecursively(int layer);
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    // Marked as never moving, for a renderer's batching and baked light; the engine does not enforce it.
    bool IsStatic() const { return isStatic_; }
    void SetStatic(bool isStatic) { isStatic_ = isStatic; }

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);

    SceneObject* Parent() const { return parent_; }
    const std::vector<std::shared_ptr<SceneObject>>& Children() const { return children_; }
    Scene* GetScene() const;
    // A template lies outside every scene and never wakes; it is only copied.
    bool IsTemplate() const { return isTemplate_; }
    bool IsDestroyed() const { return destroyed_; }
    SceneManager& Manager() const { return *manager_; }

    template <typename T, typename... Args>
    T* AddComponent(Args&&... args);
    template <typename T>
    T* GetComponent() const;
    template <typename T>
    std::vector<T*> GetComponents() const;
    template <typename T>
    T* GetComponentInParent() const;
    template <typename T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    // The same, appended to a list the caller keeps (and clears), for a step that runs often.
    template <typename T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        CollectInChildren(*this, includeInactive, out);
    }
    const std::vector<std::shared_ptr<Component>>& Components() const { return components_; }

    // Calls the named operation on every component of this object that has one; silent when none does.
    // Answers how many were called.
    int CallNamed(const std::string& name, const std::any& argument = {});
    // The same on this object and every descendant.
    int CallNamedBelow(const std::string& name, const std::any& argument = {});

    Handle<SceneObject> GetHandle() { return Handle<SceneObject>(shared_from_this()); }

private:
    friend class SceneManager;
    friend class Transform;
    friend class Component;

    // How a template copy makes a component's copy and then fixes up its declared members.
    struct ComponentCopier {
        std::shared_ptr<Component> (*copy)(const Component&) = nullptr;
        void (*afterCopy)(Component&, const CloneMap&) = nullptr;
    };

    void AttachComponent(std::shared_ptr<Component> c, std::type_index type, ComponentCopier copier);
    template <typename T>
    static void CollectInChildren(const SceneObject& o, bool includeInactive, std::vector<T*>& out);

    std::string name_;
    SceneManager* manager_;
    Transform transform_;
    int layer_ = 0;
    std::string tag_ = "Untagged";
    bool activeSelf_ = true;
    bool isStatic_ = false;
    bool isTemplate_ = false;
    bool destroyed_ = false;
    bool destroyQueued_ = false;
    SceneObject* parent_ = nullptr;
    int sceneId_ = 0;  // for roots; children follow their root
    std::vector<std::shared_ptr<SceneObject>> children_;
    std::vector<std::shared_ptr<Component>> components_;
    std::vector<ComponentCopier> copiers_;
};

// Objects of a template and their copies, for remapping references inside a copied tree.
class CloneMap {
public:
    SceneObject* Map(SceneObject* original) const;
    template <typename T>
    Handle<T> Map(const Handle<T>& original) const;
    template <typename T>
    T* MapComponent(T* original) const;
    void Add(SceneObject* from, SceneObject* to) { objects_[from] = to; }

private:
    std::unordered_map<SceneObject*, SceneObject*> objects_;
};

}  // namespace platform

#include "platform/engine/SceneObject.inl"
