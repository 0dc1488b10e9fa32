// JSON thousands of levels deep, as a hostile or odd reply would be, read by the project's parser beside
// nlohmann's unordered type, nlohmann's own ordered type (whose const keys make its member lists grow by
// copying everything nested in them) and simdjson. Items are levels; linear parsers keep a flat rate.
#include <benchmark/benchmark.h>
#include <simdjson.h>

#include <cstdlib>
#include <string>

#include "platform/core/Json.h"

namespace {

// n levels of objects, each holding the next before a member of its own (12 bytes a level), the shape
// whose member lists grow after a deep member was put in.
std::string DeepObject(int64_t n) {
    std::string text;
    for (int64_t i = 0; i < n; ++i)
        text += "{\"k\":";
    text += "null";
    for (int64_t i = 0; i < n; ++i)
        text += ",\"n\":1}";
    return text;
}

// n levels of objects of 24 members each (past the size at which members are indexed), the next level
// among them, with arrays and every kind of scalar.
std::string WideDeepObject(int64_t n) {
    std::string open = "{\"a\":1,\"b\":\"v\",\"c\":[1,2,{\"x\":0}],\"k\":";
    std::string close;
    for (int i = 0; i < 20; ++i)
        close += ",\"m" + std::to_string(i) + "\":" + (i % 3 == 0 ? "true" : i % 3 == 1 ? "2.5" : "\"w\"");
    close += "}";
    std::string text;
    for (int64_t i = 0; i < n; ++i)
        text += open;
    text += "0";
    for (int64_t i = 0; i < n; ++i)
        text += close;
    return text;
}

template <class Parse>
void ParseDeep(benchmark::State& state, std::string (*shape)(int64_t), Parse parse) {
    const std::string text = shape(state.range(0));
    for (auto _ : state)
        parse(text);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void Ours(const std::string& text) {
    auto parsed = platform::ParseJson(text);
    if (!parsed) std::abort();
    benchmark::DoNotOptimize(parsed);
}
void Nlohmann(const std::string& text) {
    benchmark::DoNotOptimize(nlohmann::json::parse(text));
}
// nlohmann's own ordered type keeps const keys, so its member lists grow by copying.
void NlohmannOrdered(const std::string& text) {
    benchmark::DoNotOptimize(nlohmann::ordered_json::parse(text));
}
void Simdjson(const std::string& text) {
    static simdjson::dom::parser parser = [] {
        simdjson::dom::parser p;
        if (p.allocate(8 << 20, 1 << 17) != simdjson::SUCCESS) std::abort();
        return p;
    }();
    simdjson::dom::element root;
    if (parser.parse(text).get(root) != simdjson::SUCCESS) std::abort();
    benchmark::DoNotOptimize(root);
}

void JsonDeepObject(benchmark::State& state) { ParseDeep(state, DeepObject, Ours); }
void BareNlohmannDeepObject(benchmark::State& state) { ParseDeep(state, DeepObject, Nlohmann); }
void BareNlohmannOrderedDeepObject(benchmark::State& state) { ParseDeep(state, DeepObject, NlohmannOrdered); }
void BareSimdjsonDeepObject(benchmark::State& state) { ParseDeep(state, DeepObject, Simdjson); }
void JsonWideDeepObject(benchmark::State& state) { ParseDeep(state, WideDeepObject, Ours); }
void BareNlohmannWideDeepObject(benchmark::State& state) { ParseDeep(state, WideDeepObject, Nlohmann); }
void BareNlohmannOrderedWideDeepObject(benchmark::State& state) {
    ParseDeep(state, WideDeepObject, NlohmannOrdered);
}
void BareSimdjsonWideDeepObject(benchmark::State& state) { ParseDeep(state, WideDeepObject, Simdjson); }

// 1k to 64k levels; the copying ordered type only to 8k, and to 1k when the levels are wide (it is
// quadratic: 4k wide levels take a minute).
#define DEEP_LEVELS ->RangeMultiplier(4)->Range(1 << 10, 1 << 16)->Unit(benchmark::kMillisecond)
#define COPYING_LEVELS ->Arg(1 << 10)->Arg(1 << 12)->Arg(1 << 13)->Unit(benchmark::kMillisecond)
#define COPYING_WIDE_LEVELS ->Arg(1 << 8)->Arg(1 << 9)->Arg(1 << 10)->Unit(benchmark::kMillisecond)
BENCHMARK(JsonDeepObject) DEEP_LEVELS;
BENCHMARK(BareNlohmannDeepObject) DEEP_LEVELS;
BENCHMARK(BareSimdjsonDeepObject) DEEP_LEVELS;
BENCHMARK(BareNlohmannOrderedDeepObject) COPYING_LEVELS;
BENCHMARK(JsonWideDeepObject) DEEP_LEVELS;
BENCHMARK(BareNlohmannWideDeepObject) DEEP_LEVELS;
BENCHMARK(BareSimdjsonWideDeepObject) DEEP_LEVELS;
BENCHMARK(BareNlohmannOrderedWideDeepObject) COPYING_WIDE_LEVELS;

}  // namespace
