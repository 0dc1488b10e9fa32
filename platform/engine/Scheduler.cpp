#include "platform/engine/Scheduler.h"

#include "platform/core/Log.h"
#include "platform/engine/Component.h"

namespace platform {

namespace {
// Accumulated frame times are sums of floats; a wait that is due within this margin is due.
constexpr double kTimeEpsilon = 1e-9;
}  // namespace

struct TaskHandle::Entry {
    // Innermost task last: an outer task waits while the ones it awaits run.
    std::vector<TaskStatePtr, task_memory::Allocator<TaskStatePtr>> stack;
    std::function<bool()> isOwnerAlive;
    std::weak_ptr<Component> owner;
    bool (*ownerAlive)(const Component&) = nullptr;

    bool OwnerGone() const {
        if (isOwnerAlive) return !isOwnerAlive();
        if (!ownerAlive) return false;
        std::shared_ptr<Component> c = owner.lock();
        return !c || !ownerAlive(*c);
    }
    bool finished = false;
    // The frame of the first step; a task started in a frame waits for the next one, whichever
    // phase started it.
    long startFrame = -1;
};

bool TaskHandle::IsRunning() const {
    auto e = entry_.lock();
    return e && !e->finished;
}

Scheduler::~Scheduler() { StopAll(); }

template <typename SetOwner>
TaskHandle Scheduler::StartEntry(Task task, SetOwner&& setOwner) {
    // Entries come from the task memory's free lists: a task started every few seconds reuses them.
    auto entry = std::allocate_shared<Entry>(task_memory::Allocator<Entry>());
    if (!task.IsValid() || task.IsDone()) {
        entry->finished = true;
        return TaskHandle(entry);
    }
    entry->stack.push_back(task.State());
    setOwner(*entry);
    entry->startFrame = time_.FrameCount();
    entries_.push_back(entry);
    Advance(*entry);
    return TaskHandle(entry);
}

TaskHandle Scheduler::Start(Task task, std::function<bool()> isOwnerAlive) {
    return StartEntry(std::move(task), [&](Entry& entry) { entry.isOwnerAlive = std::move(isOwnerAlive); });
}

TaskHandle Scheduler::Start(Task task, std::weak_ptr<Component> owner, bool (*alive)(const Component&)) {
    return StartEntry(std::move(task), [&](Entry& entry) {
        entry.owner = std::move(owner);
        entry.ownerAlive = alive;
    });
}

void Scheduler::Finish(Entry& entry) {
    entry.finished = true;
    // Abandon innermost first, so locals are torn down in the order they were made.
    for (auto it = entry.stack.rbegin(); it != entry.stack.rend(); ++it) (*it)->Abandon();
    entry.stack.clear();
}

void Scheduler::Stop(const TaskHandle& handle) {
    if (auto e = handle.entry_.lock()) Finish(*e);
}

void Scheduler::StopAll() {
    auto copy = entries_;
    for (auto& e : copy) Finish(*e);
    entries_.clear();
}

size_t Scheduler::RunningCount() const {
    size_t n = 0;
    for (auto& e : entries_)
        if (!e->finished) ++n;
    return n;
}

bool Scheduler::IsReady(TaskState& top) const {
    if (!top.started) return true;
    struct Visitor {
        const Scheduler& s;
        TaskState& top;
        bool operator()(const std::monostate&) const { return true; }
        bool operator()(const DelaySeconds&) const {
            return s.time_.GameTime() + kTimeEpsilon >= top.wakeAt;
        }
        bool operator()(const DelayRealSeconds&) const {
            return s.time_.RealtimeSinceStartup() + kTimeEpsilon >= top.wakeAt;
        }
        bool operator()(const WaitUntil& w) const { return !w.condition || w.condition(); }
        bool operator()(const WaitTask& w) const { return !w.task || w.task->done; }
        bool operator()(const PendingOperationPtr& op) const { return !op || op->IsDone(); }
    };
    return std::visit(Visitor{*this, top}, top.current);
}

void Scheduler::Advance(Entry& entry) {
    while (!entry.finished && !entry.stack.empty()) {
        if (entry.OwnerGone()) {
            Finish(entry);
            return;
        }
        TaskStatePtr top = entry.stack.back();
        if (!IsReady(*top)) return;
        bool yielded = top->Step();
        if (entry.finished) return;  // stopped from inside its own step
        if (!yielded) {
            if (top->failure) {
                Log::Error("Task failed: " + DescribeFailure(top->failure));
                Finish(entry);
                return;
            }
            entry.stack.pop_back();
            continue;  // the awaiting task goes on in this same frame
        }
        auto& instruction = top->current;
        if (auto* w = std::get_if<DelaySeconds>(&instruction)) {
            top->wakeAt = time_.GameTime() + w->seconds;
            return;
        }
        if (auto* w = std::get_if<DelayRealSeconds>(&instruction)) {
            top->wakeAt = time_.RealtimeSinceStartup() + w->seconds;
            return;
        }
        if (auto* w = std::get_if<WaitTask>(&instruction)) {
            // A task nobody has started runs here, now; one already started elsewhere is only waited for.
            if (w->task && !w->task->started && !w->task->done) {
                entry.stack.push_back(w->task);
                continue;
            }
            if (!w->task || w->task->done) continue;
            return;
        }
        return;  // the next frame, a condition or an operation: checked from the next pass on
    }
    if (!entry.finished && entry.stack.empty()) entry.finished = true;
}

void Scheduler::Resume() {
    // Tasks started in this frame (in this pass or in an earlier phase) have had their step already.
    long frame = time_.FrameCount();
    size_t count = entries_.size();
    for (size_t i = 0; i < count && i < entries_.size(); ++i) {
        auto entry = entries_[i];
        if (!entry->finished && entry->startFrame != frame) Advance(*entry);
    }
    std::erase_if(entries_, [](const std::shared_ptr<Entry>& e) { return e->finished; });
}

}  // namespace platform
