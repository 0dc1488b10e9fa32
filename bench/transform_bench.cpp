// The world pose of the deepest of a chain of 40 transforms: read again with nothing changed, and read
// after the root moved (the whole chain is worked out again).
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/SceneManager.h"

using namespace platform;

namespace {

constexpr int kDepth = 40;

SceneObject* Chain() {
    SceneObject* at = CreateObject("0");
    for (int i = 1; i < kDepth; ++i) {
        at = CreateObject("link", at);
        at->GetTransform().SetLocalPosition({0.1f, 0, 0});
        at->GetTransform().SetLocalRotation(Quaternion::Euler(0, 9, 0));
    }
    return at;
}

void DeepPositionUnchanged(benchmark::State& state) {
    EngineOptions options;
    options.logToStderr = false;
    Engine engine(options);
    Transform& leaf = Chain()->GetTransform();
    for (auto _ : state)
        benchmark::DoNotOptimize(leaf.Position());
}
BENCHMARK(DeepPositionUnchanged);

void DeepPositionAfterRootMoved(benchmark::State& state) {
    EngineOptions options;
    options.logToStderr = false;
    Engine engine(options);
    Transform& leaf = Chain()->GetTransform();
    Transform& root = leaf.Root();
    float x = 0;
    for (auto _ : state) {
        root.SetPosition({x += 0.01f, 0, 0});
        benchmark::DoNotOptimize(leaf.Position());
    }
}
BENCHMARK(DeepPositionAfterRootMoved);

}  // namespace
