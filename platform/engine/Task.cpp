#include "platform/engine/Task.h"

#include <algorithm>
#include <mutex>
#include <stdexcept>
#include <vector>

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

// Blocks of up to kLargest bytes in classes of kGrain. A class whose list runs dry takes a chunk of
// kChunkBytes at once, cut into its blocks, so the rare new peak of live tasks late in a battle seldom
// reaches the heap. Chunks are never returned: the lists hold at most the peak of each class, and every
// block stays reachable from the chunk registry for the leak checker.
constexpr std::size_t kGrain = 64;
constexpr std::size_t kLargest = 2048;
constexpr std::size_t kClasses = kLargest / kGrain;
constexpr std::size_t kChunkBytes = 16 * 1024;

struct FreeBlock {
    FreeBlock* next;
};

// Every chunk taken, by any thread; never destroyed, so its blocks are reachable until the process ends.
struct Chunks {
    std::mutex lock;
    std::vector<void*> taken;
};
Chunks& Registry() {
    static Chunks* chunks = new Chunks;
    return *chunks;
}

// A block waiting for reuse is poisoned for the address sanitizer, but for its link, so a use after
// the end of a task is still reported.
void Poison(void* b, std::size_t n) {
#if TASK_MEMORY_ASAN
    __asan_poison_memory_region(static_cast<char*>(b) + sizeof(FreeBlock), n - sizeof(FreeBlock));
#else
    (void)b, (void)n;
#endif
}
void Unpoison(void* b, std::size_t n) {
#if TASK_MEMORY_ASAN
    __asan_unpoison_memory_region(b, n);
#else
    (void)b, (void)n;
#endif
}

struct FreeLists {
    FreeBlock* heads[kClasses] = {};
};

// The lists of this thread. Blocks given back after it ended (by an engine of static storage) are
// dropped: their chunk stays where it is.
thread_local bool listsGone = false;
struct ThreadLists {
    FreeLists lists;
    ~ThreadLists() { listsGone = true; }
};

FreeLists* Lists() {
    if (listsGone) return nullptr;
    thread_local ThreadLists lists;
    return &lists.lists;
}

std::size_t ClassOf(std::size_t size) {
    return size == 0 ? 0 : (size - 1) / kGrain;
}

void Push(FreeLists& lists, std::size_t c, void* block) {
    auto* b = static_cast<FreeBlock*>(block);
    b->next = lists.heads[c];
    lists.heads[c] = b;
    Poison(b, (c + 1) * kGrain);
}

// A new chunk for class c: all but one of its blocks go on the list, the one is returned.
void* Carve(FreeLists* lists, std::size_t c) {
    const std::size_t block = (c + 1) * kGrain;
    const std::size_t count = std::max<std::size_t>(kChunkBytes / block, 2);
    auto* chunk = static_cast<char*>(::operator new(block * count));
    {
        Chunks& registry = Registry();
        std::lock_guard<std::mutex> hold(registry.lock);
        registry.taken.push_back(chunk);
    }
    if (lists)
        for (std::size_t i = 1; i < count; ++i)
            Push(*lists, c, chunk + i * block);
    return chunk;
}

}  // namespace

void* Take(std::size_t size) {
    const std::size_t c = ClassOf(size);
    if (c >= kClasses) return ::operator new(size);
    FreeLists* lists = Lists();
    if (FreeBlock* b = lists ? lists->heads[c] : nullptr) {
        Unpoison(b, (c + 1) * kGrain);
        lists->heads[c] = b->next;
        return b;
    }
    return Carve(lists, c);
}

void Give(void* block, std::size_t size) noexcept {
    if (!block) return;
    const std::size_t c = ClassOf(size);
    if (c >= kClasses) {
        ::operator delete(block);
        return;
    }
    if (FreeLists* lists = Lists()) Push(*lists, c, block);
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
