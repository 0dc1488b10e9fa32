#pragma once
// A fresh engine on a temporary data folder with virtual time, for tests, and the one way tests step an
// engine while peers on other threads answer:
//
//   TestEngine engine;
//   ASSERT_TRUE(engine.StepUntilReal([&] { return request->IsDone(); }));
//   DeviceRun first(device.Path());                   // a client run on a folder that outlives it
//   ASSERT_TRUE(first.StepUntil([&] { return ...; }));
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

// Steps frames of the engine's own time, pausing a millisecond of real time between them so that peers on
// other threads (local servers) can answer, until the condition holds or the real timeout passes.
bool StepUntilReal(Engine& engine, const std::function<bool()>& condition,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10));

class TestEngine {
public:
    explicit TestEngine(EngineOptions options = {});
    Engine& operator*() { return *engine_; }
    Engine* operator->() { return engine_.get(); }
    Engine& Get() { return *engine_; }
    LogCapture& Log() { return *capture_; }
    const std::filesystem::path& DataPath() const { return folder_.Path(); }
    bool StepUntilReal(const std::function<bool()>& condition,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        return testing::StepUntilReal(*engine_, condition, timeout);
    }

private:
    TempFolder folder_;
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<LogCapture> capture_;
};

// One run of the client on a data folder that outlives it (a second run finds what the first one kept), with
// virtual time and its log captured.
class DeviceRun {
public:
    explicit DeviceRun(const std::filesystem::path& dataFolder);
    ~DeviceRun();
    DeviceRun(const DeviceRun&) = delete;
    DeviceRun& operator=(const DeviceRun&) = delete;
    Engine& operator*() { return *engine_; }
    Engine* operator->() { return engine_.get(); }
    LogCapture& Log() { return *log_; }
    bool StepUntil(const std::function<bool()>& condition,
                   std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        return StepUntilReal(*engine_, condition, timeout);
    }

private:
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<LogCapture> log_;
};

}  // namespace platform::testing
