#pragma once
// Several tasks stepped side by side as one task: each pass steps every running task once and yields
// what the last running one yielded, so that task's wait paces the whole pipeline.
#include <optional>
#include <vector>

#include "platform/engine/Task.h"

class CoroutinePipeline {
public:
    CoroutinePipeline() { Reset(); }

    void Reset();
    void AddCoroutine(platform::Task e);
    // A task to start on any runner. The pipeline must outlive it.
    platform::Task Run();

    std::optional<std::vector<platform::Task>> coroutines;
    std::optional<std::vector<bool>> active;
    int activeCoroutineCount = 0;
};
