#pragma once
// One running client: time, tasks, single instances, the log, the persistent data folder, HTTP.
// Engine::Current() is the engine being stepped (or the last one made current); every single
// instance of the game lives in it, so a fresh engine starts from empty single instances. Several
// engines share a process by taking turns, each inside a scope that puts the previous one back:
//
//   {
//       platform::Engine::Scope scope(other);        // other is current, with its log
//       ClientData::instance().UID = "U2";           // other's single instance
//   }                                                // the engine current before is current again
//
// A new engine becomes current; a destroyed one hands back to the engine that was current before it.
#include <array>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <typeindex>
#include <vector>

#include "platform/core/Device.h"
#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/engine/Http.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/Time.h"

namespace platform {

class SceneManager;

struct EngineOptions {
    std::filesystem::path dataFolder;
    // The application's installed data; "Data" under the persistent data folder when empty, so that a
    // headless run writes nowhere else.
    std::filesystem::path applicationDataFolder;
    // Virtual time advances by fixedStep a frame; real time by the wall clock between frames.
    bool realTime = false;
    double fixedStep = 1.0 / 60.0;
    uint32_t randomSeed = 12345;
    bool logToStderr = true;
};

// The stages of a frame that other parts of the engine hook into, in the order they run.
enum class FramePhase {
    Poll,  // HTTP and the network clients
    Input,
    Start,  // wake and start new components
    Update,
    Tasks,  // resume tasks (the scheduler runs here, after the hooks of this phase)
    AfterUpdate,
    Animate,    // animation and tweens
    Physics,    // physics queries and trigger messages
    Destroy,    // deferred destroys
    SceneLoad,  // scene loads
    Count
};

class Engine {
public:
    explicit Engine(EngineOptions options);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine being stepped; null when none exists.
    static Engine* Current();
    static Engine& Require();
    void MakeCurrent();

    // Makes an engine current for its lifetime, then the one current before (when it still exists).
    class Scope {
    public:
        explicit Scope(Engine& engine);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        Engine* previous_;
    };

    // One frame of fixedStep (virtual time) or of the wall-clock time since the last frame (real time).
    void Step();
    // One frame of the given real length.
    void StepBy(double realSeconds);
    // Frames of fixedStep until `seconds` of real time have passed.
    void StepSeconds(double seconds);
    // Frames until the condition holds or maxFrames have run; true when it holds.
    bool StepUntil(const std::function<bool()>& condition, int maxFrames = 100000);
    void StepFrames(int frames);

    // The application's quit request.
    void Quit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }

    Time& GetTime() { return time_; }
    Scheduler& Tasks() { return scheduler_; }
    LogRouter& LogSinks() { return logRouter_; }
    const DataFolder& PersistentData() const { return data_; }
    const DataFolder& ApplicationData() const { return applicationData_; }
    HttpClient& Http() { return *http_; }
    SceneManager& Scenes() { return *scenes_; }
    DeviceInfo& Device() { return device_; }
    // The shared seedable generator, and one seeded from the clock.
    RandomGenerator& Random() { return random_; }
    RandomGenerator& ClockRandom() { return clockRandom_; }
    const EngineOptions& Options() const { return options_; }

    // Hooks run every frame in their phase, in the order added. Returns an id for RemoveFrameHook.
    int AddFrameHook(FramePhase phase, std::function<void()> hook);
    void RemoveFrameHook(int id);

    // Single instances of this engine, made on first use, destroyed with it in reverse order of making.
    template <typename T>
    T& Single() {
        if (T* existing = Find<T>()) return *existing;
        return Set<T>(std::make_unique<T>());
    }
    template <typename T>
    T* Find() const {
        auto it = singles_.find(std::type_index(typeid(T)));
        return it == singles_.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    template <typename T>
    T& Set(std::unique_ptr<T> value) {
        T& ref = *value;
        auto key = std::type_index(typeid(T));
        Reset<T>();
        singles_.emplace(key, std::shared_ptr<void>(std::move(value)));
        singleOrder_.push_back(key);
        return ref;
    }
    template <typename T>
    void Reset() {
        auto key = std::type_index(typeid(T));
        auto it = singles_.find(key);
        if (it == singles_.end()) return;
        auto keep = std::move(it->second);  // destroyed after the map no longer lists it
        singles_.erase(it);
        std::erase(singleOrder_, key);
    }

private:
    // Makes `engine` current when it still exists; none is current otherwise.
    static void Restore(Engine* engine);

    void RunFrame(double realSeconds);
    void RunPhase(FramePhase phase);

    EngineOptions options_;
    // The engine that was current when this one was made; kept pointing at a live engine (or null).
    Engine* previous_ = nullptr;
    // This thread's live engines as a list through the engines themselves: nothing of it is thread
    // storage that could be gone before an engine of static storage duration is destroyed.
    Engine* olderLive_ = nullptr;
    Engine* newerLive_ = nullptr;
    LogRouter logRouter_;
    Time time_;
    Scheduler scheduler_;
    DataFolder data_;
    DataFolder applicationData_;
    std::unique_ptr<HttpClient> http_;
    std::unique_ptr<SceneManager> scenes_;
    DeviceInfo device_;
    RandomGenerator random_;
    RandomGenerator clockRandom_;
    bool quitRequested_ = false;
    double lastWallClock_ = -1;

    struct Hook {
        int id;
        std::function<void()> fn;
        bool removed = false;
    };
    // A deque per phase: hooks added while a phase runs never move the ones running. Removed hooks are
    // dropped between frames.
    std::array<std::deque<Hook>, static_cast<size_t>(FramePhase::Count)> hooks_;
    bool hooksRemoved_ = false;
    int nextHookId_ = 1;

    std::map<std::type_index, std::shared_ptr<void>> singles_;
    std::vector<std::type_index> singleOrder_;
};

}  // namespace platform
