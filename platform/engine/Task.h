#pragma once
// Tasks: C++20 coroutines stepped once per frame by the engine's scheduler.
//
//   platform::Task Blink(Label* label) {
//       co_await platform::WaitForSeconds{0.5};      // game time, slowed by the time scale
//       co_await platform::NextFrame{};
//       co_await OtherTask();                        // runs to its end; we go on in the same frame
//       co_await request;                            // any AsyncOperationPtr; a finished one costs a frame
//   }
//
// Coroutine parameters are copied into the frame, references are not: pass what a task keeps by value.
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <variant>

#include "platform/engine/AsyncOperation.h"

namespace platform {

struct NextFrame {};
struct WaitForSeconds {
    double seconds = 0;
};
struct WaitForSecondsRealtime {
    double seconds = 0;
};
struct WaitUntil {
    std::function<bool()> condition;
};

class Task;
struct TaskState;
using TaskStatePtr = std::shared_ptr<TaskState>;

struct WaitTask {
    TaskStatePtr task;
};

// What one step of a task asks for before it is stepped again. monostate is "the next frame".
using YieldInstruction =
    std::variant<std::monostate, WaitForSeconds, WaitForSecondsRealtime, WaitUntil, WaitTask, AsyncOperationPtr>;

struct TaskState {
    std::coroutine_handle<> handle;
    YieldInstruction current;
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

class Task {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct Suspend {
        TaskState* state;
        YieldInstruction instruction;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<>) noexcept { state->current = std::move(instruction); }
        void await_resume() const noexcept {}
    };

    struct promise_type {
        TaskState* state = nullptr;
        Task get_return_object();
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { state->failure = std::current_exception(); }

        Suspend await_transform(NextFrame) { return {state, std::monostate{}}; }
        Suspend await_transform(WaitForSeconds w) { return {state, w}; }
        Suspend await_transform(WaitForSecondsRealtime w) { return {state, w}; }
        Suspend await_transform(WaitUntil w) { return {state, std::move(w)}; }
        Suspend await_transform(AsyncOperationPtr op) { return {state, std::move(op)}; }
        template <typename Op>
            requires std::is_base_of_v<AsyncOperation, Op>
        Suspend await_transform(std::shared_ptr<Op> op) {
            return {state, AsyncOperationPtr(std::move(op))};
        }
        Suspend await_transform(Task task);
        Suspend await_transform(YieldInstruction instruction) { return {state, std::move(instruction)}; }
    };

    Task() = default;
    explicit Task(TaskStatePtr state) : state_(std::move(state)) {}

    bool IsValid() const { return state_ != nullptr; }
    // For tasks stepped by hand (a pipeline of tasks): resume once, then read Current().
    bool Step() { return state_ && state_->Step(); }
    bool IsDone() const { return !state_ || state_->done; }
    const YieldInstruction& Current() const { return state_->current; }
    const TaskStatePtr& State() const { return state_; }

private:
    TaskStatePtr state_;
};

// A task made from a plain function, for callers that have no coroutine of their own.
Task MakeTask(std::function<void()> once);

// Text of a failure that escaped a task, for the log.
std::string DescribeFailure(const std::exception_ptr& failure);

}  // namespace platform
