#include "platform/engine/Task.h"

#include <stdexcept>

#if defined(__SANITIZE_ADDRESS__)
#define TASK_MEMORY_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TASK_MEMORY_ASAN 1
#endif
#endif
#if TASK_MEMORY_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace platform {

namespace task_memory {
namespace {

// Blocks of up to kLargest bytes in classes of kGrain; at most kKept of each class wait for reuse.
constexpr std::size_t kGrain = 64;
constexpr std::size_t kLargest = 2048;
constexpr std::size_t kClasses = kLargest / kGrain;
constexpr std::size_t kKept = 512;

struct FreeBlock {
    FreeBlock* next;
};

// Set once the thread's lists are gone: blocks given back later (by an engine of static storage) go
// to the heap.
thread_local bool listsGone = false;

struct FreeLists {
    FreeBlock* heads[kClasses] = {};
    std::size_t counts[kClasses] = {};
    ~FreeLists() {
        for (std::size_t c = 0; c < kClasses; ++c)
            while (FreeBlock* b = heads[c]) {
                Unpoison(b, (c + 1) * kGrain);
                heads[c] = b->next;
                ::operator delete(b);
            }
        listsGone = true;
    }
    // A block waiting for reuse is poisoned for the address sanitizer, but for its link, so a use after
    // the end of a task is still reported.
    static void Poison(void* b, std::size_t n) {
#if TASK_MEMORY_ASAN
        __asan_poison_memory_region(static_cast<char*>(b) + sizeof(FreeBlock), n - sizeof(FreeBlock));
#else
        (void)b, (void)n;
#endif
    }
    static void Unpoison(void* b, std::size_t n) {
#if TASK_MEMORY_ASAN
        __asan_unpoison_memory_region(b, n);
#else
        (void)b, (void)n;
#endif
    }
};

FreeLists* Lists() {
    if (listsGone) return nullptr;
    thread_local FreeLists lists;
    return &lists;
}

std::size_t ClassOf(std::size_t size) {
    return size == 0 ? 0 : (size - 1) / kGrain;
}

}  // namespace

void* Take(std::size_t size) {
    const std::size_t c = ClassOf(size);
    if (c >= kClasses) return ::operator new(size);
    FreeLists* lists = Lists();
    if (FreeBlock* b = lists ? lists->heads[c] : nullptr) {
        FreeLists::Unpoison(b, (c + 1) * kGrain);
        lists->heads[c] = b->next;
        --lists->counts[c];
        return b;
    }
    return ::operator new((c + 1) * kGrain);
}

void Give(void* block, std::size_t size) noexcept {
    if (!block) return;
    const std::size_t c = ClassOf(size);
    if (c >= kClasses) {
        ::operator delete(block);
        return;
    }
    FreeLists* lists = Lists();
    if (!lists || lists->counts[c] >= kKept) {
        ::operator delete(block);
        return;
    }
    auto* b = static_cast<FreeBlock*>(block);
    b->next = lists->heads[c];
    lists->heads[c] = b;
    ++lists->counts[c];
    FreeLists::Poison(b, (c + 1) * kGrain);
}

}  // namespace task_memory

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
    auto state = std::allocate_shared<TaskState>(task_memory::Allocator<TaskState>());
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
