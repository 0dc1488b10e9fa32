#pragma once
// A fresh engine on a temporary data folder with virtual time, for tests.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/Engine.h"

namespace platform::testing {

// A folder removed with this object.
class TempFolder {
public:
    explicit TempFolder(const std::string& hint = "test");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

class TestEngine {
public:
    explicit TestEngine(EngineOptions options = {});
    Engine& operator*() { return *engine_; }
    Engine* operator->() { return engine_.get(); }
    Engine& Get() { return *engine_; }
    LogCapture& Log() { return *capture_; }
    const std::filesystem::path& DataPath() const { return folder_.Path(); }
    // Steps frames of virtual time, pausing a millisecond of real time between them so that peers on
    // other threads (local servers) can answer, until the condition holds or the real timeout passes.
    bool StepUntilReal(const std::function<bool()>& condition,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10));

private:
    TempFolder folder_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<LogCapture> capture_;
};

}  // namespace platform::testing
