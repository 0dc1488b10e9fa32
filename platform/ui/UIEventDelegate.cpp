/*
 * Holds one callback in one of several forms, a function or an operation called by name on a
 * component or object, and runs lists of them. Targets are kept as handles and resolved at the
 * moment of the call, so a target that has gone makes the call do nothing. The id given at
 * construction or by Add is what Remove matches, and copies share it.
 */
#include "platform/ui/UIEventDelegate.h"

#include <atomic>

#include "platform/core/Log.h"
#include "platform/engine/SceneObject.h"

namespace platform {

namespace {
int NextId() {
    static std::atomic<int> next{0};
    // Ids start at 1, which leaves 0 to mean that no id has been given yet.
    return ++next;
}
}  // namespace

UIEventDelegate::UIEventDelegate(std::function<void()> callback)
    : id_(NextId()), callback_(std::move(callback)) {}

UIEventDelegate::UIEventDelegate(std::function<void(const std::any&)> callback)
    : id_(NextId()), callbackWithArgument_(std::move(callback)) {}

UIEventDelegate::UIEventDelegate(SceneObject* target, std::string operation, std::any argument)
    : id_(NextId()),
      targetObject_(target ? target->GetHandle() : Handle<SceneObject>()),
      operation_(std::move(operation)),
      argument_(std::move(argument)) {}

UIEventDelegate::UIEventDelegate(Component* target, std::string operation, std::any argument)
    : id_(NextId()),
      targetComponent_(target ? target->HandleOf<Component>() : Handle<Component>()),
      operation_(std::move(operation)),
      argument_(std::move(argument)) {}

bool UIEventDelegate::IsValid() const {
    if (callback_ || callbackWithArgument_) return true;
    if (operation_.empty()) return false;
    return targetObject_ || targetComponent_;
}

// The first form that is set wins: plain function, function with argument, then named operation,
// where a component goes before an object.
void UIEventDelegate::Execute(const std::any& eventArgument) const {
    if (callback_) {
        callback_();
        return;
    }
    if (callbackWithArgument_) {
        callbackWithArgument_(eventArgument);
        return;
    }
    if (operation_.empty()) return;
    // An argument bound to the delegate overrides the event's: bound to 5 and fired with 2, the
    // operation gets 5.
    const std::any& argument = argument_.has_value() ? argument_ : eventArgument;
    if (Component* c = targetComponent_.Get()) {
        if (!c->CallOperation(operation_, argument))
            Log::Warning("'" + c->Name() + "' has no operation '" + operation_ + "'");
    } else if (SceneObject* o = targetObject_.Get()) {
        if (o->SendMessage(operation_, argument) == 0)
            Log::Warning("No component of '" + o->Name() + "' has the operation '" + operation_ + "'");
    }
}

void UIEventDelegate::Remap(const CloneMap& map) {
    targetObject_ = map.Map(targetObject_);
    // A component with no counterpart in the map keeps its original target. Function callbacks are
    // not remapped at all.
    if (Component* c = targetComponent_.Get())
        if (Component* mapped = map.MapComponent(c)) targetComponent_ = mapped->HandleOf<Component>();
}

void UIEventDelegate::Execute(std::vector<UIEventDelegate>& list, const std::any& eventArgument) {
    if (list.empty()) return;
    // Iterating over a copy lets handlers add to or remove from the list. A delegate added
    // meanwhile waits for the next run, and one removed meanwhile still runs in this one.
    auto copy = list;
    std::vector<int> ran;
    for (auto& d : copy) {
        d.Execute(eventArgument);
        if (d.oneShot) ran.push_back(d.id_);
    }
    // One-shot entries are removed by id, since positions may have shifted while the handlers ran.
    for (int id : ran)
        Remove(list, id);
}

void UIEventDelegate::Set(std::vector<UIEventDelegate>& list, UIEventDelegate delegate) {
    list.clear();
    list.push_back(std::move(delegate));
}

int UIEventDelegate::Add(std::vector<UIEventDelegate>& list, UIEventDelegate delegate, bool oneShot) {
    // An existing id is kept, so adding the same delegate twice makes two entries that one Remove
    // erases together.
    if (delegate.id_ == 0) delegate.id_ = NextId();
    delegate.oneShot = delegate.oneShot || oneShot;
    list.push_back(std::move(delegate));
    return list.back().id_;
}

bool UIEventDelegate::Remove(std::vector<UIEventDelegate>& list, int id) {
    return std::erase_if(list, [id](const UIEventDelegate& d) { return d.id_ == id; }) > 0;
}

void UIEventDelegate::Remap(std::vector<UIEventDelegate>& list, const CloneMap& map) {
    for (auto& d : list)
        d.Remap(map);
}

}  // namespace platform
