// The object pool in steady state: a hit effect taken from a warmed-up pool and given back, as battles do
// on every hit. After warm-up no copy is made and nothing is allocated.
#include <benchmark/benchmark.h>

#include "bench/support/AllocationCounter.h"
#include "game/services/PoolManager.h"
#include "game/services/fx/SelfDestruct.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"

using namespace platform;

namespace {

void TakeAndGiveBack(benchmark::State& state) {
    EngineOptions options;
    options.logToStderr = false;
    Engine engine(options);
    auto* pool = CreateObject("Pool")->AddComponent<PoolManager>();
    auto hit = Scenes().CreateTemplate("Hit");
    hit->AddComponent<SelfDestruct>()->selfdestruct_in = 1.5f;
    pool->PreLoadObject(hit.get(), 30, true);
    SceneObject* clone = Scenes().CloneObject(*hit);  // a copy's name finds the same list
    long allocations = AllocationCounter::Count();
    long rounds = 0;
    for (auto _ : state) {
        PoolingObject* copy = pool->GetObject(rounds % 2 ? clone : hit.get());
        copy->IsDead = true;
        copy->Object().SetActive(false);
        ++rounds;
    }
    state.counters["allocs/take"] =
        benchmark::Counter(static_cast<double>(AllocationCounter::Count() - allocations) / rounds);
}
BENCHMARK(TakeAndGiveBack);

}  // namespace

namespace {
// What switching a copy on and off costs by itself, for comparison.
void SwitchOnAndOff(benchmark::State& state) {
    EngineOptions options;
    options.logToStderr = false;
    Engine engine(options);
    auto hit = Scenes().CreateTemplate("Hit");
    hit->AddComponent<SelfDestruct>();
    SceneObject* copy = Scenes().CloneObject(*hit);
    long allocations = AllocationCounter::Count();
    long rounds = 0;
    for (auto _ : state) {
        copy->SetActive(true);
        copy->SetActive(false);
        ++rounds;
    }
    state.counters["allocs/switch"] =
        benchmark::Counter(static_cast<double>(AllocationCounter::Count() - allocations) / rounds);
}
BENCHMARK(SwitchOnAndOff);
}  // namespace
