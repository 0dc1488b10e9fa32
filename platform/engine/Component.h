#pragma once
// The base of every behaviour on a scene object. The engine calls WhenWoken, WhenEnabled, Start (or
// StartTask), Update and AfterUpdate while the object is active and the component enabled, and
// WhenDisabled, WhenDestroyed and WhenAppQuits as those happen. A template copy copies each component;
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
    TaskHandle RunTask(Task task);
    void StopTask(const TaskHandle& handle);
    void StopAllTasks();

    // Delayed named calls on this component.
    void CallLater(const std::string& operation, float seconds);
    void CancelCallsLater();
    void CancelCallsLater(const std::string& operation);
    bool IsCallPending(const std::string& operation) const;

    // Calls a named operation of this component's class; false when it has none of that name.
    bool CallOperation(const std::string& name, const std::any& argument = {});

    template <typename T>
    T* GetComponent() const;

    template <typename T>
    Handle<T> HandleOf() {
        return Handle<T>(std::static_pointer_cast<T>(shared_from_this()));
    }

protected:
    virtual void WhenWoken() {}
    virtual void WhenEnabled() {}
    virtual void Start() {}
    // A Start that is itself a task; runs after Start().
    virtual Task StartTask() { return {}; }
    // A component that keeps these is left out of the frame's update passes after their first call.
    virtual void Update() { noUpdate_ = true; }
    virtual void AfterUpdate() { noAfterUpdate_ = true; }
    virtual void WhenDisabled() {}
    virtual void WhenDestroyed() {}
    virtual void WhenAppQuits() {}

private:
    friend class SceneObject;
    friend class SceneManager;

    SceneObject* owner_ = nullptr;
    // Order of making, which the update passes keep.
    uint64_t serial_ = 0;
    // Set by the base Update and AfterUpdate: the type has none of its own.
    bool noUpdate_ = false;
    bool noAfterUpdate_ = false;
    std::type_index type_ = std::type_index(typeid(Component));
    bool enabled_ = true;
    bool awoken_ = false;
    bool enabledCalled_ = false;  // WhenEnabled ran without a matching WhenDisabled
    bool started_ = false;
    bool destroyed_ = false;
    bool destroyCalled_ = false;
    std::vector<TaskHandle> tasks_;
    struct PendingCall {
        std::string name;
        TaskHandle task;
    };
    std::vector<PendingCall> invokes_;
};

}  // namespace platform
