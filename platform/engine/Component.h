#pragma once
// The base of every behaviour on a scene object. The engine calls Awake, OnEnable, Start (or
// StartTask), Update and LateUpdate while the object is active and the component enabled, and
// OnDisable, OnDestroy and OnApplicationQuit as those happen. A template copy copies each component;
// what it then remaps or starts fresh is declared beside the fields (CopyMembers.h).
#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/engine/CopyMembers.h"
#include "platform/engine/Handle.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/Task.h"

namespace platform {

class SceneObject;
class Transform;
class CloneMap;
class SceneManager;

class Component : public std::enable_shared_from_this<Component> {
public:
    Component() = default;
    // A copy (of a template) takes the settings, never the owner or lifecycle state.
    Component(const Component& other) : std::enable_shared_from_this<Component>(), enabled_(other.enabled_) {}
    Component& operator=(const Component&) = delete;
    virtual ~Component();

    SceneObject& Object() const { return *owner_; }
    Transform& GetTransform() const;
    const std::string& Name() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;
    bool IsDestroyed() const { return destroyed_; }

    // Tasks belong to the component: they stop when its object is deactivated or destroyed, and are
    // not started on an inactive object (the handle is then empty).
    TaskHandle StartCoroutine(Task task);
    void StopCoroutine(const TaskHandle& handle);
    void StopAllCoroutines();

    // Delayed named calls on this component.
    void Invoke(const std::string& operation, float seconds);
    void CancelInvoke();
    void CancelInvoke(const std::string& operation);
    bool IsInvoking(const std::string& operation) const;

    // Calls a named operation of this component's class; false when it has none of that name.
    bool CallOperation(const std::string& name, const std::any& argument = {});

    template <typename T>
    T* GetComponent() const;

    template <typename T>
    Handle<T> HandleOf() {
        return Handle<T>(std::static_pointer_cast<T>(shared_from_this()));
    }

protected:
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // A Start that is itself a task; runs after Start().
    virtual Task StartTask() { return {}; }
    // A component that keeps these is left out of the frame's update passes after their first call.
    virtual void Update() { noUpdate_ = true; }
    virtual void LateUpdate() { noLateUpdate_ = true; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationQuit() {}

private:
    friend class SceneObject;
    friend class SceneManager;

    SceneObject* owner_ = nullptr;
    // Order of making, which the update passes keep.
    uint64_t serial_ = 0;
    // Set by the base Update and LateUpdate: the type has none of its own.
    bool noUpdate_ = false;
    bool noLateUpdate_ = false;
    std::type_index type_ = std::type_index(typeid(Component));
    bool enabled_ = true;
    bool awoken_ = false;
    bool enabledCalled_ = false;  // OnEnable ran without a matching OnDisable
    bool started_ = false;
    bool destroyed_ = false;
    bool destroyCalled_ = false;
    std::vector<TaskHandle> tasks_;
    struct PendingInvoke {
        std::string name;
        TaskHandle task;
    };
    std::vector<PendingInvoke> invokes_;
};

}  // namespace platform
