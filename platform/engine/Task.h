#pragma once
// Tasks: C++20 coroutines stepped once per frame by the engine's scheduler. A task that produces a value
// is a TaskOf<T>: it hands the value back with co_return, and its caller receives it from co_await.
//
//   platform::TaskOf<int> Count() { co_await platform::NextFrame{}; co_return 3; }
//   platform::Task Blink(Label* label) {
//       co_await platform::DelaySeconds{0.5};      // game time, slowed by the time scale
//       int n = co_await Count();                    // runs to its end; we go on in the same frame
//       co_await request;                            // any PendingOperationPtr; a finished one costs a frame
//   }
//
// Coroutine parameters are copied into the frame, references are not: pass what a task keeps by value.
// A TaskOf that ends without a value (stopped where it was started elsewhere) gives its awaiter T{}.
#include <coroutine>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <variant>

#include "platform/engine/PendingOperation.h"

namespace platform {

struct NextFrame {};
struct DelaySeconds {
    double seconds = 0;
};
struct DelayRealSeconds {
    double seconds = 0;
};
struct WaitUntil {
    std::function<bool()> condition;
};

class Task;
template <typename T>
class TaskOf;
struct TaskState;
using TaskStatePtr = std::shared_ptr<TaskState>;

struct WaitTask {
    TaskStatePtr task;
};

// What one step of a task asks for before it is stepped again. monostate is "the next frame".
using TaskWait = std::variant<std::monostate, DelaySeconds, DelayRealSeconds, WaitUntil,
                                      WaitTask, PendingOperationPtr>;

struct TaskState {
    std::coroutine_handle<> handle;
    TaskWait current;
    std::exception_ptr failure;
    bool started = false;
    bool done = false;
    // Set while the coroutine runs, so that a stop from inside it waits until it next suspends.
    bool running = false;
    bool abandonPending = false;
    // Filled in by the scheduler when it meets a timed wait.
    double wakeAt = 0;

    TaskState() = default;
    TaskState(const TaskState&) = delete;
    TaskState& operator=(const TaskState&) = delete;
    ~TaskState();

    // Resumes once. Returns true when the task yielded, false when it has finished (or failed).
    bool Step();
    // Drops the coroutine without running it further; destructors of its locals run.
    void Abandon();
};

// Holds what a TaskOf hands back, beyond the coroutine's own frame, until its awaiter reads it.
template <typename T>
struct TaskStateOf : TaskState {
    std::optional<T> result;
};

// The memory of tasks: coroutine frames and task states are taken from free lists of this thread, by
// size class, and given back there, so a task made every few seconds (the AI's waits and moves) reuses
// the blocks of the ones that ended instead of asking the heap each time.
namespace task_memory {
void* Take(std::size_t size);
void Give(void* block, std::size_t size) noexcept;

// A standard allocator over the same free lists, for the shared task states.
template <typename T>
struct Allocator {
    using value_type = T;
    Allocator() = default;
    template <typename U>
    Allocator(const Allocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(Take(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { Give(p, n * sizeof(T)); }
    template <typename U>
    bool operator==(const Allocator<U>&) const noexcept { return true; }
};
}  // namespace task_memory

// What every task's promise shares: how each awaitable becomes a yield instruction.
struct TaskPromiseBase {
    static void* operator new(std::size_t size) { return task_memory::Take(size); }
    static void operator delete(void* frame, std::size_t size) noexcept { task_memory::Give(frame, size); }

    struct Suspend {
        TaskState* state;
        TaskWait instruction;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<>) noexcept { state->current = std::move(instruction); }
        void await_resume() const noexcept {}
    };
    // Waits for a value task, then gives its value.
    template <typename T>
    struct SuspendFor {
        TaskState* state;
        std::shared_ptr<TaskStateOf<T>> awaited;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<>) noexcept { state->current = WaitTask{awaited}; }
        T await_resume() {
            if (!awaited || !awaited->result) return T{};
            return std::move(*awaited->result);
        }
    };

    TaskState* state = nullptr;

    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept { state->failure = std::current_exception(); }

    Suspend await_transform(NextFrame) { return {state, std::monostate{}}; }
    Suspend await_transform(DelaySeconds w) { return {state, w}; }
    Suspend await_transform(DelayRealSeconds w) { return {state, w}; }
    Suspend await_transform(WaitUntil w) { return {state, std::move(w)}; }
    Suspend await_transform(PendingOperationPtr op) { return {state, std::move(op)}; }
    template <typename Op>
    requires std::is_base_of_v<PendingOperation, Op> Suspend await_transform(std::shared_ptr<Op> op) {
        return {state, PendingOperationPtr(std::move(op))};
    }
    Suspend await_transform(Task task);
    template <typename T>
    SuspendFor<T> await_transform(TaskOf<T> task) {
        return {state, task.TypedState()};
    }
    Suspend await_transform(TaskWait instruction) { return {state, std::move(instruction)}; }
};

class Task {
public:
    struct promise_type : TaskPromiseBase {
        Task get_return_object();
        void return_void() noexcept {}
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(TaskStatePtr state) : state_(std::move(state)) {}

    bool IsValid() const { return state_ != nullptr; }
    // For tasks stepped by hand (a pipeline of tasks): resume once, then read Current().
    bool Step() { return state_ && state_->Step(); }
    bool IsDone() const { return !state_ || state_->done; }
    const TaskWait& Current() const { return state_->current; }
    const TaskStatePtr& State() const { return state_; }

private:
    TaskStatePtr state_;
};

template <typename T>
class TaskOf {
public:
    static_assert(std::is_default_constructible_v<T>,
                  "a task's value has a default for a task that gave none");

    struct promise_type : TaskPromiseBase {
        TaskStateOf<T>* typed = nullptr;
        TaskOf get_return_object() {
            auto created = std::allocate_shared<TaskStateOf<T>>(task_memory::Allocator<TaskStateOf<T>>());
            created->handle = std::coroutine_handle<promise_type>::from_promise(*this);
            typed = created.get();
            state = created.get();
            return TaskOf(std::move(created));
        }
        template <typename U>
        requires std::is_convertible_v<U&&, T>
        void return_value(U&& value) { typed->result.emplace(std::forward<U>(value)); }
    };

    TaskOf() = default;
    explicit TaskOf(std::shared_ptr<TaskStateOf<T>> state) : state_(std::move(state)) {}

    // Started on its own (by the scheduler, say), the value is dropped.
    operator Task() const { return Task(state_); }

    bool IsValid() const { return state_ != nullptr; }
    bool IsDone() const { return !state_ || state_->done; }
    // The value once the task has ended with one; null before.
    const T* Value() const { return state_ && state_->result ? &*state_->result : nullptr; }
    const std::shared_ptr<TaskStateOf<T>>& TypedState() const { return state_; }

private:
    std::shared_ptr<TaskStateOf<T>> state_;
};

// A task made from a plain function, for callers that have no coroutine of their own.
Task MakeTask(std::function<void()> once);

// Text of a failure that escaped a task, for the log.
std::string DescribeFailure(const std::exception_ptr& failure);

}  // namespace platform
