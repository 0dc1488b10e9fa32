/*
 * Keeps one current engine per thread and drives its frames. Every engine links itself into a list
 * of the thread's live ones, and Restore searches that list before it makes an engine current
 * again. The Step methods choose a frame length and hand it to RunFrame, which moves time on,
 * polls HTTP and runs the hook phases, with tasks resumed after the Tasks hooks. Teardown keeps
 * the dying engine current and goes in a fixed order: tasks, scenes, single instances, HTTP, then
 * the hand-back.
 */
#include "platform/engine/Engine.h"

#include "platform/core/TemporaryFiles.h"
#include "platform/engine/SceneManager.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace platform {

namespace {
thread_local Engine* current = nullptr;
// The newest live engine of this thread; the older ones follow through olderLive_. A plain pointer, so it
// outlives every engine, including one destroyed after this thread's other storage at exit.
thread_local Engine* newestLive = nullptr;

double WallClockSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

// options_ is declared first, so the initialisers after it read the stored options and not the
// moved-from parameter. With dataFolder "d" and no application folder, application data lies in
// "d/Data"; with both empty its path stays empty.
Engine::Engine(EngineOptions options)
    : options_(std::move(options)),
      scheduler_(time_),
      data_(options_.dataFolder),
      applicationData_(options_.applicationDataFolder.empty() && !options_.dataFolder.empty()
                           ? options_.dataFolder / "Data"
                           : options_.applicationDataFolder),
      http_(std::make_unique<HttpClient>()),
      random_(options_.randomSeed),
      clockRandom_(RandomGenerator::ClockSeed()) {
    previous_ = current;
    olderLive_ = newestLive;
    if (newestLive) newestLive->newerLive_ = this;
    newestLive = this;
    logRouter_.SetEchoToStderr(options_.logToStderr);
    scenes_ = std::make_unique<SceneManager>(*this);
    if (!options_.dataFolder.empty()) {
        files::CreateFolders(options_.dataFolder);
        // What a run killed mid-write left behind.
        files::RemoveStaleTemporaryFiles(options_.dataFolder);
    }
    MakeCurrent();
}

Engine::~Engine() {
    // Chosen before MakeCurrent overwrites current. Destroying an engine that is not current
    // leaves the current one in place afterwards; this one takes over only so that destructors
    // below find it through Current().
    Engine* after = current == this ? previous_ : current;
    MakeCurrent();
    // Tasks first: their frames may refer to single instances.
    scheduler_.StopAll();
    scenes_.reset();
    // Again, for tasks started while the scenes were torn down.
    scheduler_.StopAll();
    // The back is read afresh each turn, so an instance made by another one's destructor is
    // destroyed too. An entry leaves the map before its object is released at the end of the
    // block, so Find no longer returns it by then.
    while (!singleOrder_.empty()) {
        auto key = singleOrder_.back();
        singleOrder_.pop_back();
        auto it = singles_.find(key);
        if (it != singles_.end()) {
            auto keep = std::move(it->second);
            singles_.erase(it);
        }
    }
    http_.reset();
    if (olderLive_) olderLive_->newerLive_ = newerLive_;
    if (newerLive_)
        newerLive_->olderLive_ = olderLive_;
    else
        newestLive = olderLive_;
    // Engines made while this one was current hand back to the one before it.
    for (Engine* other = newestLive; other; other = other->olderLive_)
        if (other->previous_ == this) other->previous_ = previous_;
    if (after == this) after = previous_;
    Restore(after);
}

void Engine::Restore(Engine* engine) {
    // Only addresses are compared until one matches, so engine may point at one already destroyed.
    // Null skips the search and leaves no engine current.
    for (Engine* live = newestLive; engine && live; live = live->olderLive_) {
        if (live == engine) {
            engine->MakeCurrent();
            return;
        }
    }
    current = nullptr;
    Log::SetRouter(nullptr);
}

Engine::Scope::Scope(Engine& engine) : previous_(current) {
    engine.MakeCurrent();
}

Engine::Scope::~Scope() {
    Restore(previous_);
}

Engine* Engine::Current() {
    return current;
}

Engine& Engine::Require() {
    if (!current) throw std::logic_error("no engine is running");
    return *current;
}

void Engine::MakeCurrent() {
    current = this;
    Log::SetRouter(&logRouter_);
}

int Engine::AddFrameHook(FramePhase phase, std::function<void()> hook) {
    int id = nextHookId_++;
    hooks_[static_cast<size_t>(phase)].push_back({id, std::move(hook)});
    return id;
}

void Engine::RemoveFrameHook(int id) {
    for (auto& list : hooks_)
        for (auto& h : list)
            if (h.id == id && !h.removed) {
                // Only marked, since a hook may remove itself and erasing it would destroy the
                // function while it runs. RunFrame erases it after the last phase.
                h.removed = true;
                hooksRemoved_ = true;
            }
}

void Engine::RunPhase(FramePhase phase) {
    // Only the hooks present when the phase began run in it.
    auto& list = hooks_[static_cast<size_t>(phase)];
    size_t count = list.size();
    // By index, because adding to a deque invalidates its iterators but not references to its
    // elements. The mark is read at each hook's turn, so one removed earlier in the phase is
    // skipped.
    for (size_t i = 0; i < count; ++i)
        if (!list[i].removed) list[i].fn();
}

void Engine::RunFrame(double realSeconds) {
    MakeCurrent();
    time_.Advance(realSeconds);
    http_->Poll();
    for (int p = 0; p < static_cast<int>(FramePhase::Count); ++p) {
        auto phase = static_cast<FramePhase>(p);
        RunPhase(phase);
        if (phase == FramePhase::Tasks) scheduler_.Resume();
    }
    if (hooksRemoved_) {
        hooksRemoved_ = false;
        for (auto& list : hooks_)
            std::erase_if(list, [](const Hook& h) { return h.removed; });
    }
}

void Engine::Step() {
    if (!options_.realTime) {
        RunFrame(options_.fixedStep);
        return;
    }
    double now = WallClockSeconds();
    // A negative lastWallClock_ means no real-time Step has run yet, so the first frame has length
    // 0.
    double delta = lastWallClock_ < 0 ? 0.0 : now - lastWallClock_;
    lastWallClock_ = now;
    RunFrame(delta);
}

void Engine::StepBy(double realSeconds) {
    RunFrame(realSeconds);
}

void Engine::StepSeconds(double seconds) {
    // The slack absorbs rounding: sixty steps of 1/60 may add up to just under 1, which would
    // otherwise cost a 61st frame.
    double end = time_.RealtimeSinceStartup() + seconds - 1e-9;
    while (time_.RealtimeSinceStartup() < end)
        RunFrame(options_.fixedStep);
}

bool Engine::StepUntil(const std::function<bool()>& condition, int maxFrames) {
    // Tested before each frame, so a condition that already holds runs none, and once more after
    // the last.
    for (int i = 0; i < maxFrames; ++i) {
        if (condition()) return true;
        Step();
    }
    return condition();
}

void Engine::StepFrames(int frames) {
    for (int i = 0; i < frames; ++i)
        Step();
}

}  // namespace platform
