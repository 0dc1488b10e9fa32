/*
 * Builds quiet engines for tests and steps them while other threads answer in real time.
 * TestEngine owns its temporary folder and overrides the caller's data folder, timing and stderr
 * options, whereas DeviceRun uses a folder that it neither creates nor removes itself. Both attach
 * a log capture to the engine's sinks, so the capture has to be destroyed before the engine.
 */
#include "platform/testing/TestEngine.h"

#include <unistd.h>

#include <atomic>
#include <random>
#include <thread>

namespace platform::testing {

TempFolder::TempFolder(const std::string& hint) {
    static std::atomic<int> counter{0};
    std::random_device rd;
    // The process id separates test programs running side by side, and the counter separates
    // folders within one process.
    path_ =
        std::filesystem::temp_directory_path() / ("client-" + hint + "-" + std::to_string(::getpid()) + "-" +
                                                  std::to_string(counter++) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
    // With an error code a failed removal does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

TestEngine::TestEngine(EngineOptions options) : folder_("engine") {
    options.dataFolder = folder_.Path() / "data";
    options.realTime = false;
    options.logToStderr = false;
    engine_ = std::make_unique<Engine>(std::move(options));
    capture_ = std::make_unique<LogCapture>(&engine_->LogSinks());
}

bool StepUntilReal(Engine& engine, const std::function<bool()>& condition,
                   std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    // Tested before the deadline, so a condition that already holds succeeds without a step.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        engine.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

DeviceRun::DeviceRun(const std::filesystem::path& dataFolder) {
    EngineOptions options;
    options.dataFolder = dataFolder;
    options.logToStderr = false;
    engine_ = std::make_unique<Engine>(options);
    log_ = std::make_unique<LogCapture>(&engine_->LogSinks());
}

DeviceRun::~DeviceRun() {
    log_.reset();
    engine_.reset();
}

}  // namespace platform::testing
