#pragma once
// Steps every running task once per frame.
#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/Task.h"
#include "platform/engine/Time.h"

namespace platform {

class Component;
class Scheduler;

// Refers to one started task; empty once it has finished or been stopped.
class TaskHandle {
public:
    TaskHandle() = default;
    bool IsRunning() const;
    explicit operator bool() const { return IsRunning(); }
    bool operator==(const TaskHandle& other) const { return entry_.lock() == other.entry_.lock(); }

private:
    friend class Scheduler;
    struct Entry;
    explicit TaskHandle(std::weak_ptr<Entry> entry) : entry_(std::move(entry)) {}
    std::weak_ptr<Entry> entry_;
};

class Scheduler {
public:
    explicit Scheduler(const Time& time) : time_(time) {}
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Runs the task's first step now, as a started task does. `isOwnerAlive`, when given, is asked before
    // every step; once it answers false the task is stopped.
    TaskHandle Start(Task task, std::function<bool()> isOwnerAlive = nullptr);
    // The same with the owner's check as a plain function of a component (nothing to allocate): the task
    // stops once the component is gone or `alive` answers false.
    TaskHandle Start(Task task, std::weak_ptr<Component> owner, bool (*alive)(const Component&));
    // A stopped task never resumes; its coroutine is dropped at once.
    void Stop(const TaskHandle& handle);
    void StopAll();

    // One pass over every task that was running when the pass began.
    void Resume();
    size_t RunningCount() const;

private:
    using Entry = TaskHandle::Entry;
    template <typename SetOwner>
    TaskHandle StartEntry(Task task, SetOwner&& setOwner);
    void Advance(Entry& entry);
    bool IsReady(TaskState& top) const;
    void Finish(Entry& entry);

    const Time& time_;
    std::vector<std::shared_ptr<Entry>> entries_;
};

}  // namespace platform
