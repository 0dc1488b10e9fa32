/*
 * Binds and runs delegates, alone or in lists. A delegate holds either a callback or an operation
 * name with a handle to its target, and Execute tries the callbacks first, then the component,
 * then the object. The list functions tell entries apart by id, which each binding constructor
 * draws from one shared counter.
 */
#include "platform/ui/EventAction.h"

#include <atomic>

#include "platform/core/Log.h"
#include "platform/engine/SceneObject.h"

namespace platform {

namespace {
// Counting starts at 1, which leaves 0 to mean a delegate without an id; the atomic keeps ids
// distinct across threads.
int NextId() {
    static std::atomic<int> next{0};
    return ++next;
}
}  // namespace

EventAction::EventAction(std::function<void()> callback)
    : id_(NextId()), callback_(std::move(callback)) {}

EventAction::EventAction(std::function<void(const std::any&)> callback)
    : id_(NextId()), callbackWithArgument_(std::move(callback)) {}

EventAction::EventAction(SceneObject* target, std::string operation, std::any argument)
    : id_(NextId()),
      targetObject_(target ? target->GetHandle() : Handle<SceneObject>()),
      operation_(std::move(operation)),
      argument_(std::move(argument)) {}

EventAction::EventAction(Component* target, std::string operation, std::any argument)
    : id_(NextId()),
      targetComponent_(target ? target->HandleOf<Component>() : Handle<Component>()),
      operation_(std::move(operation)),
      argument_(std::move(argument)) {}

bool EventAction::IsValid() const {
    if (callback_ || callbackWithArgument_) return true;
    if (operation_.empty()) return false;
    return targetObject_ || targetComponent_;
}

void EventAction::Execute(const std::any& eventArgument) const {
    if (callback_) {
        callback_();
        return;
    }
    if (callbackWithArgument_) {
        callbackWithArgument_(eventArgument);
        return;
    }
    if (operation_.empty()) return;
    const std::any& argument = argument_.has_value() ? argument_ : eventArgument;
    // The warnings are for a live target that lacks the operation; when neither handle resolves,
    // the call does nothing and logs nothing.
    if (Component* c = targetComponent_.Get()) {
        if (!c->CallOperation(operation_, argument))
            Log::Warning("'" + c->Name() + "' has no operation '" + operation_ + "'");
    } else if (SceneObject* o = targetObject_.Get()) {
        if (o->CallNamed(operation_, argument) == 0)
            Log::Warning("No component of '" + o->Name() + "' has the operation '" + operation_ + "'");
    }
}

void EventAction::Remap(const CloneMap& map) {
    targetObject_ = map.Map(targetObject_);
    // A component the map has no copy for keeps its old target, whereas the object handle above
    // takes whatever the map answers.
    if (Component* c = targetComponent_.Get())
        if (Component* mapped = map.MapComponent(c)) targetComponent_ = mapped->HandleOf<Component>();
}

void EventAction::Execute(std::vector<EventAction>& list, const std::any& eventArgument) {
    if (list.empty()) return;
    // A delegate removed by an earlier callback still runs in this pass, since the copy holds it.
    // One-shots are remembered by id because positions in the live list may have shifted.
    auto copy = list;
    std::vector<int> ran;
    for (auto& d : copy) {
        d.Execute(eventArgument);
        if (d.oneShot) ran.push_back(d.id_);
    }
    for (int id : ran)
        Remove(list, id);
}

void EventAction::Set(std::vector<EventAction>& list, EventAction delegate) {
    list.clear();
    list.push_back(std::move(delegate));
}

int EventAction::Add(std::vector<EventAction>& list, EventAction delegate, bool oneShot) {
    // Only a delegate without an id gets one here, so adding the same bound delegate twice gives
    // two entries with one id, and Remove drops both.
    if (delegate.id_ == 0) delegate.id_ = NextId();
    delegate.oneShot = delegate.oneShot || oneShot;
    list.push_back(std::move(delegate));
    return list.back().id_;
}

bool EventAction::Remove(std::vector<EventAction>& list, int id) {
    return std::erase_if(list, [id](const EventAction& d) { return d.id_ == id; }) > 0;
}

void EventAction::Remap(std::vector<EventAction>& list, const CloneMap& map) {
    for (auto& d : list)
        d.Remap(map);
}

}  // namespace platform
