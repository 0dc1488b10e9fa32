#include "platform/engine/Task.h"

#include <stdexcept>

namespace platform {

TaskState::~TaskState() {
    Abandon();
}

bool TaskState::Step() {
    if (done || !handle) return false;
    started = true;
    current = std::monostate{};
    running = true;
    handle.resume();
    running = false;
    if (abandonPending) {
        abandonPending = false;
        done = false;
        Abandon();
        return false;
    }
    if (handle.done() || failure) {
        done = true;
        handle.destroy();
        handle = nullptr;
        return false;
    }
    return true;
}

void TaskState::Abandon() {
    if (running) {
        abandonPending = true;
        done = true;
        return;
    }
    if (handle) {
        auto h = handle;
        handle = nullptr;
        done = true;
        h.destroy();
    }
}

Task Task::promise_type::get_return_object() {
    auto state = std::make_shared<TaskState>();
    state->handle = Handle::from_promise(*this);
    this->state = state.get();
    return Task(std::move(state));
}

TaskPromiseBase::Suspend TaskPromiseBase::await_transform(Task task) {
    return {state, WaitTask{task.State()}};
}

Task MakeTask(std::function<void()> once) {
    once();
    co_return;
}

std::string DescribeFailure(const std::exception_ptr& failure) {
    if (!failure) return "unknown failure";
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown failure";
    }
}

}  // namespace platform
