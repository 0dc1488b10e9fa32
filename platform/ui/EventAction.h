#pragma once
// What a button click, a toggle change, a bar change or a tweener's end calls: a callback, or a named
// operation on an object (every component of it that has the operation) or on one component, with an
// argument fixed at binding time. A bound operation without its own argument receives the event's
// argument (a toggle's state, a bar's value, the tweener).
#include <any>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Handle.h"

namespace platform {

class CloneMap;
class Component;
class SceneObject;

class EventAction {
public:
    EventAction() = default;
    EventAction(std::function<void()> callback);
    EventAction(std::function<void(const std::any&)> callback);
    EventAction(SceneObject* target, std::string operation, std::any argument = {});
    EventAction(Component* target, std::string operation, std::any argument = {});

    // Removed from its list after it ran once.
    bool oneShot = false;

    bool IsValid() const;
    int Id() const { return id_; }
    const std::string& Operation() const { return operation_; }
    void Execute(const std::any& eventArgument = {}) const;
    // Points a bound operation at the copy of its target, after a template copy.
    void Remap(const CloneMap& map);

    // Runs every delegate of the list, in order, on a copy (callbacks may change the list), then drops
    // the one-shot ones that ran.
    static void Execute(std::vector<EventAction>& list, const std::any& eventArgument = {});
    // Replaces the list's content with one delegate.
    static void Set(std::vector<EventAction>& list, EventAction delegate);
    // Answers the added delegate's id.
    static int Add(std::vector<EventAction>& list, EventAction delegate, bool oneShot = false);
    static bool Remove(std::vector<EventAction>& list, int id);
    static void Remap(std::vector<EventAction>& list, const CloneMap& map);

private:
    int id_ = 0;
    std::function<void()> callback_;
    std::function<void(const std::any&)> callbackWithArgument_;
    Handle<SceneObject> targetObject_;
    Handle<Component> targetComponent_;
    std::string operation_;
    std::any argument_;
};

}  // namespace platform
