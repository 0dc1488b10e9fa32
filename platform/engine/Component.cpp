/*
 * Carries out a component's switching on and off, its tasks, its delayed calls and its calls by
 * name. The work is handed on: switching goes to the owner's scene manager, tasks and delays to
 * the engine's scheduler, names to the operation table of the component's type. The component
 * keeps handles to what it started, so that it can stop or query it later.
 */
#include "platform/engine/Component.h"

#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"

namespace platform {

Component::~Component() = default;

Transform& Component::GetTransform() const { return owner_->GetTransform(); }

const std::string& Component::Name() const { return owner_->Name(); }

bool Component::IsActiveAndEnabled() const {
    return owner_ && enabled_ && awoken_ && !destroyed_ && owner_->ActiveInHierarchy();
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    // The setting is kept even when no callback can run, as on a component not yet woken or an
    // object that is inactive.
    enabled_ = enabled;
    if (!owner_ || destroyed_ || !awoken_ || !owner_->ActiveInHierarchy()) return;
    if (enabled)
        owner_->Manager().ApplyEnable(*this);
    else
        owner_->Manager().ApplyDisable(*this);
}

TaskHandle Component::RunTask(Task task) {
    if (!owner_ || destroyed_ || !owner_->ActiveInHierarchy()) {
        Log::Warning("Coroutine couldn't be started because the game object '" + (owner_ ? owner_->Name() : "") +
                     "' is inactive!");
        return {};
    }
    // Finished handles are dropped here, so that a component starting many short tasks does not
    // pile them up.
    std::erase_if(tasks_, [](const TaskHandle& h) { return !h.IsRunning(); });
    auto handle = owner_->Manager().GetEngine().Tasks().Start(std::move(task), weak_from_this(), [](const Component& c) {
        return !c.destroyed_ && c.owner_ && c.owner_->ActiveInHierarchy();
    });
    // A task runs its first step inside Start and may end there, which leaves nothing to keep.
    if (handle.IsRunning()) tasks_.push_back(handle);
    return handle;
}

void Component::StopTask(const TaskHandle& handle) {
    if (owner_) owner_->Manager().GetEngine().Tasks().Stop(handle);
}

void Component::StopAllTasks() {
    // Moved out first, so that a change to tasks_ while the tasks are being stopped cannot upset
    // the loop.
    auto tasks = std::move(tasks_);
    tasks_.clear();
    if (!owner_) return;
    for (auto& h : tasks) owner_->Manager().GetEngine().Tasks().Stop(h);
}

namespace {
// Takes its arguments by value so that the coroutine owns them through the wait, and locks the
// component only afterwards, so that a pending call does not keep it alive.
Task CallLaterTask(std::weak_ptr<Component> weak, std::string operation, float seconds) {
    co_await DelaySeconds{seconds};
    if (auto c = weak.lock(); c && !c->IsDestroyed()) c->CallOperation(operation);
}
}  // namespace

void Component::CallLater(const std::string& operation, float seconds) {
    if (!owner_ || destroyed_) return;
    std::erase_if(invokes_, [](const PendingCall& p) { return !p.task.IsRunning(); });
    std::weak_ptr<Component> weak = weak_from_this();
    // Unlike the test in RunTask, this one does not ask whether the object is active, so
    // deactivating it does not end a delayed call.
    auto handle = owner_->Manager().GetEngine().Tasks().Start(CallLaterTask(weak, operation, seconds), [weak] {
        auto c = weak.lock();
        return c && !c->destroyed_;
    });
    if (handle.IsRunning()) invokes_.push_back({operation, handle});
}

void Component::CancelCallsLater() {
    auto pending = std::move(invokes_);
    invokes_.clear();
    if (!owner_) return;
    for (auto& p : pending) owner_->Manager().GetEngine().Tasks().Stop(p.task);
}

void Component::CancelCallsLater(const std::string& operation) {
    if (!owner_) return;
    for (auto& p : invokes_)
        if (p.name == operation) owner_->Manager().GetEngine().Tasks().Stop(p.task);
    std::erase_if(invokes_, [&](const PendingCall& p) { return p.name == operation; });
}

bool Component::IsCallPending(const std::string& operation) const {
    // A finished call can stay in the list until the next sweep or cancel, so its handle is asked
    // as well as its name.
    for (auto& p : invokes_)
        if (p.name == operation && p.task.IsRunning()) return true;
    return false;
}

bool Component::CallOperation(const std::string& name, const std::any& argument) {
    const OperationTable* table = OperationRegistry::For(type_);
    if (!table) return false;
    const OperationTable::Call* call = table->Find(name);
    if (!call) return false;
    (*call)(*this, argument);
    return true;
}

}  // namespace platform
