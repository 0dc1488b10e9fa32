// One idle frame of the title screen: the client at its log-in button against the stand-in servers, with
// the text view of the screen reading it every frame, as the executable runs. Reports the cost of the
// frame and the heap allocations of the client's thread (the servers run on threads of their own): per
// frame on average, and the share of frames that allocated nothing. An idle frame allocates nothing; the
// frames that do are those of the client clock's periodic request to the game server.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/support/AllocationCounter.h"
#include "game/services/BuiltInResources.h"
#include "game/services/SceneList.h"
#include "game/startup/InitialMode.h"
#include "game/startup/ScreenReport.h"
#include "platform/engine/SceneManager.h"
#include "platform/testing/TestEngine.h"
#include "platform/ui/UIDriver.h"
#include "platform/ui/UISystem.h"
#include "tools/local_stack/LocalStack.h"

namespace {

constexpr const char* kDevice = "device-bench-title";

void TitleIdleFrame(benchmark::State& state) {
    platform::testing::TempFolder work{"bench-stack"};
    LocalStack::Options options;
    options.fixtures = std::filesystem::path(CLIENT_SOURCE_DIR) / "tests/fixtures";
    options.workFolder = work.Path();
    auto started = LocalStack::Start(options);
    if (!started) {
        state.SkipWithError(started.error().c_str());
        return;
    }
    std::unique_ptr<LocalStack> stack = std::move(started).value();

    platform::EngineOptions engineOptions;
    engineOptions.logToStderr = false;
    platform::testing::TestEngine engine(engineOptions);
    platform::Engine& e = *engine;
    e.Device().uniqueIdentifier = kDevice;
    e.PersistentData().WriteText("Global.txt", stack->ClientConfig());
    RegisterBuiltInResources(e);
    SceneList::RegisterScenes(e.Scenes());
    platform::UISystem::Get().SetScreenSize({1280, 720});
    platform::UIDriver driver(e);
    long lines = 0;
    auto report = std::make_unique<ScreenReport>(e, [&](const std::string&) { ++lines; });
    e.AddFrameHook(platform::FramePhase::SceneLoad, [&] { report->AfterFrame(); });
    e.Scenes().LoadScene("0_Title");
    if (!engine.StepUntilReal([&] { return driver.Find(InitialMode::kLoginButtonPath) != nullptr; })) {
        state.SkipWithError("the title never showed its log-in button");
        return;
    }
    e.StepSeconds(3);  // boxes closed, tweens done

    long linesBefore = lines;
    long allocations = AllocationCounter::ThisThreadCount();
    long clean = 0;
    for (auto _ : state) {
        long before = AllocationCounter::ThisThreadCount();
        e.Step();
        if (AllocationCounter::ThisThreadCount() == before) ++clean;
    }
    double frames = static_cast<double>(state.iterations());
    state.counters["allocs/frame"] =
        static_cast<double>(AllocationCounter::ThisThreadCount() - allocations) / frames;
    state.counters["allocFreeFrames%"] = 100.0 * static_cast<double>(clean) / frames;
    state.counters["reportLines"] = static_cast<double>(lines - linesBefore);
    e.MakeCurrent();
    report.reset();
}
BENCHMARK(TitleIdleFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
