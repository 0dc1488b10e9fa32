// Template members of SceneObject, Component and CloneMap.
#pragma once

namespace platform {

namespace copy_detail {

template <typename T>
struct IsHandle : std::false_type {};
template <typename T>
struct IsHandle<Handle<T>> : std::true_type {};

template <typename V>
void Remap(V& value, const CloneMap& map);

template <typename T, typename Owner, typename Member>
void Apply(T& copy, const CopyFreshDef<Owner, Member>& def, const CloneMap&) {
    copy.*(def.member) = Member{};
}

template <typename T, typename Owner, typename Member>
void Apply(T& copy, const CopyRemapDef<Owner, Member>& def, const CloneMap& map) {
    Remap(copy.*(def.member), map);
}

template <typename T, typename Members>
void AfterCopy(T& copy, const Members& members, const CloneMap& map) {
    std::apply([&](const auto&... def) { (Apply(copy, def, map), ...); }, members);
}

template <typename V>
void Remap(V& value, const CloneMap& map) {
    if constexpr (IsHandle<V>::value) {
        value = map.Map(value);
    } else if constexpr (std::is_pointer_v<V> &&
                         std::is_base_of_v<SceneObject, std::remove_cv_t<std::remove_pointer_t<V>>>) {
        if (SceneObject* mapped = map.Map(value)) value = static_cast<V>(mapped);
    } else if constexpr (std::is_pointer_v<V> &&
                         std::is_base_of_v<Component, std::remove_cv_t<std::remove_pointer_t<V>>>) {
        value = map.MapComponent(value);
    } else if constexpr (requires { value.Remap(map); }) {
        value.Remap(map);
    } else if constexpr (HasCopyMembers<V>) {
        AfterCopy(value, V::CopyMembers(), map);
    } else if constexpr (requires {
                             std::begin(value);
                             std::end(value);
                         }) {
        for (auto& item : value)
            Remap(item, map);
    } else {
        static_assert(sizeof(V) == 0,
                      "a copy remaps handles, object or component pointers, delegates, "
                      "records with CopyMembers() and lists of them");
    }
}

}  // namespace copy_detail

template <typename T, typename... Args>
T* SceneObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from Component");
    auto c = std::make_shared<T>(std::forward<Args>(args)...);
    OperationRegistry::Ensure<T>();
    ComponentCopier copier;
    if constexpr (std::is_copy_constructible_v<T>) {
        copier.copy = [](const Component& from) -> std::shared_ptr<Component> {
            return std::make_shared<T>(static_cast<const T&>(from));
        };
        if constexpr (HasCopyMembers<T>)
            copier.afterCopy = [](Component& copy, const CloneMap& map) {
                copy_detail::AfterCopy(static_cast<T&>(copy), T::CopyMembers(), map);
            };
    }
    T* raw = c.get();
    AttachComponent(std::move(c), std::type_index(typeid(T)), copier);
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
    for (auto& child : o.children_)
        CollectInChildren(*child, includeInactive, out);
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
