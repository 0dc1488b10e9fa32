// Template members of SceneManager.
#pragma once

namespace platform {

template <typename T>
T* SceneManager::FindAnyOfType(bool includeInactive) const {
    T* found = nullptr;
    ForEachObject(
        [&](SceneObject& o) {
            if (found) return;
            if (!includeInactive && !o.ActiveInHierarchy()) return;
            found = o.GetComponent<T>();
        },
        true);
    return found;
}

template <typename T>
std::vector<T*> SceneManager::FindAllOfType(bool includeInactive) const {
    std::vector<T*> out;
    ForEachObject(
        [&](SceneObject& o) {
            if (!includeInactive && !o.ActiveInHierarchy()) return;
            for (auto& c : o.Components())
                if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyed()) out.push_back(t);
        },
        true);
    return out;
}

}  // namespace platform
