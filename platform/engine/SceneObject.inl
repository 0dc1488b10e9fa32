// Template members of SceneObject, Component and CloneMap.
#pragma once

namespace platform {

template <typename T, typename... Args>
T* SceneObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from Component");
    auto c = std::make_shared<T>(std::forward<Args>(args)...);
    OperationRegistry::Ensure<T>();
    std::function<std::shared_ptr<Component>(const Component&)> cloner;
    if constexpr (std::is_copy_constructible_v<T>)
        cloner = [](const Component& from) -> std::shared_ptr<Component> {
            return std::make_shared<T>(static_cast<const T&>(from));
        };
    T* raw = c.get();
    AttachComponent(std::move(c), std::type_index(typeid(T)), std::move(cloner));
    return raw;
}

template <typename T>
T* SceneObject::GetComponent() const {
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) return t;
    return nullptr;
}

template <typename T>
std::vector<T*> SceneObject::GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) out.push_back(t);
    return out;
}

template <typename T>
T* SceneObject::GetComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
}

template <typename T>
void SceneObject::CollectInChildren(const SceneObject& o, bool includeInactive, std::vector<T*>& out) {
    if (!includeInactive && !o.ActiveInHierarchy()) return;
    for (auto& c : o.components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) out.push_back(t);
    for (auto& child : o.children_) CollectInChildren(*child, includeInactive, out);
}

template <typename T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    std::vector<T*> all;
    CollectInChildren(*this, includeInactive, all);
    return all.empty() ? nullptr : all.front();
}

template <typename T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> all;
    CollectInChildren(*this, includeInactive, all);
    return all;
}

template <typename T>
T* Component::GetComponent() const {
    return owner_ ? owner_->GetComponent<T>() : nullptr;
}

template <typename T>
Handle<T> CloneMap::Map(const Handle<T>& original) const {
    T* t = original.Get();
    if (!t) return {};
    if constexpr (std::is_base_of_v<SceneObject, T>) {
        SceneObject* mapped = Map(static_cast<SceneObject*>(t));
        return mapped ? Handle<T>(std::static_pointer_cast<T>(mapped->shared_from_this())) : original;
    } else {
        T* mapped = MapComponent(t);
        return mapped ? mapped->template HandleOf<T>() : original;
    }
}

template <typename T>
T* CloneMap::MapComponent(T* original) const {
    if (!original) return nullptr;
    SceneObject* from = &original->Object();
    SceneObject* to = Map(from);
    if (!to || to == from) return original;
    // The copy has the same components in the same order.
    auto& a = from->Components();
    auto& b = to->Components();
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i].get() == original) return dynamic_cast<T*>(b[i].get());
    return original;
}

}  // namespace platform
