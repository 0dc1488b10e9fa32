// The cost of one frame of clip players and the immediate-mode layer in steady state, and the heap
// allocations it makes (counted by the shared allocation counter).
#include <benchmark/benchmark.h>

#include "bench/support/AllocationCounter.h"
#include "platform/engine/Animation.h"
#include "platform/engine/ImmediateGui.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "platform/testing/TestEngine.h"

using namespace platform;

namespace {

class Receiver : public Component {
public:
    int steps = 0;
    static void DeclareOperations(OperationTable& ops) { ops.Add("CB_Step", &Receiver::Step); }
    void Step(int) { ++steps; }
};

class DebugPanel : public GuiComponent {
public:
    int clicks = 0;
    void DrawGui() override {
        if (GUI::Button({10, 10, 250, 20}, "Pause")) ++clicks;
        GUI::Label({270, 10, 200, 30}, "Volume: 1");
    }
};

AnimationClipDataPtr Clip(const char* name, float length, bool withEvents) {
    auto c = std::make_shared<AnimationClipData>();
    c->name = name;
    c->length = length;
    c->wrapMode = WrapMode::Loop;
    if (withEvents) {
        AnimationEventData e;
        e.functionName = "CB_Step";
        e.argumentKind = AnimationEventData::ArgumentKind::Int;
        for (float t : {0.1f, 0.4f}) {
            e.time = t;
            c->events.push_back(e);
        }
    }
    return c;
}

// Nine fighters cross-fading between a run and an idle clip every second, under a debug panel.
void NineModels(benchmark::State& state) {
    const bool withEvents = state.range(0) != 0;
    platform::testing::TestEngine engine;
    std::vector<Animation*> players;
    for (int i = 0; i < 9; ++i) {
        SceneObject* o = CreateObject("Fighter" + std::to_string(i));
        o->AddComponent<Receiver>();
        auto* a = o->AddComponent<Animation>();
        a->AddClip(Clip("Run", 0.8f, withEvents));
        a->AddClip(Clip("Idle", 2, withEvents));
        a->Play("Idle");
        players.push_back(a);
    }
    CreateObject("Panel")->AddComponent<DebugPanel>();
    engine->StepFrames(120);  // warm up every path once

    long long frames = 0;
    const long before = AllocationCounter::Count();
    for (auto _ : state) {
        if (frames % 60 == 0)
            for (auto* a : players)
                a->CrossFade(frames % 120 == 0 ? "Run" : "Idle", 0.2f);
        engine->Step();
        ++frames;
    }
    state.counters["allocations/frame"] = benchmark::Counter(
        static_cast<double>(AllocationCounter::Count() - before) / static_cast<double>(frames));
}
BENCHMARK(NineModels)->Arg(0)->Arg(1)->ArgNames({"events"});

}  // namespace
