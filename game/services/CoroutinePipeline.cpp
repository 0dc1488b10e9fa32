/*
 * Keeps the tasks and their active flags in two parallel lists and steps them from one coroutine,
 * which clears both lists when its count of unfinished tasks reaches zero.
 */
#include "game/services/CoroutinePipeline.h"

#include "platform/core/Log.h"

void CoroutinePipeline::Reset() {
    if (!coroutines) coroutines.emplace();
    if (!active) active.emplace();
    coroutines->clear();
    active->clear();
    activeCoroutineCount = 0;
}

void CoroutinePipeline::AddCoroutine(platform::Task e) {
    coroutines->push_back(std::move(e));
    active->push_back(true);
}

namespace {
platform::Task RunPipeline(CoroutinePipeline* p) {
    if (!p->coroutines) co_return;
    p->activeCoroutineCount = static_cast<int>(p->coroutines->size());
    while (true) {
        if (p->activeCoroutineCount <= 0) {
            p->Reset();
            co_return;
        }
        // Stays without a wait when no task yields in this pass, for instance when the last one
        // finishes; the coroutine still yields once before it sees the zero count.
        platform::TaskWait value = std::monostate{};
        // The list may grow while a task runs; walk up to its current length.
        for (size_t i = 0; i < p->coroutines->size(); ++i) {
            if (!(*p->active)[i] || !(*p->coroutines)[i].IsValid()) continue;
            platform::Task& task = (*p->coroutines)[i];
            if (task.Step()) {
                value = task.Current();
            } else {
                // A failed task is logged and then retired like a finished one, so the remaining
                // tasks go on.
                if (task.State()->failure)
                    platform::Log::Error("Task failed: " + platform::DescribeFailure(task.State()->failure));
                (*p->active)[i] = false;
                --p->activeCoroutineCount;
            }
        }
        co_await value;
    }
}
}  // namespace

platform::Task CoroutinePipeline::Run() { return RunPipeline(this); }
