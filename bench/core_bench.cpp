// Costs of the platform core's hot paths: the cipher of every payload, JSON mapping of table rows,
// and stepping many tasks a frame.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/core/Base64.h"
#include "platform/core/Crypto.h"
#include "platform/core/Json.h"
#include "platform/core/JsonRecord.h"
#include "platform/engine/Engine.h"

namespace {

// The member names and types match the rows that JsonRowsRead writes, so the mapping has an
// integer, a string, a float and an array to fill.
struct Row {
    int id = 0;
    std::string name;
    float rate = 1.0f;
    std::vector<int> values;
    static constexpr auto JsonMembers() {
        return std::make_tuple(platform::JsonField("id", &Row::id), platform::JsonField("name", &Row::name),
                               platform::JsonField("rate", &Row::rate), platform::JsonField("values", &Row::values));
    }
};

void AesRoundTrip(benchmark::State& state) {
    std::string plain(static_cast<size_t>(state.range(0)), 'x');
    // The key is 32 bytes, the length of an AES-256 key, and the IV is one 16-byte block.
    const std::string key = "0123456789abcdef0123456789abcdef", iv = "0123456789abcdef";
    for (auto _ : state) {
        auto cipher = platform::AesCbcEncrypt(platform::AsBytes(plain), key, iv);
        auto back = platform::AesCbcDecrypt(*cipher, key, iv);
        benchmark::DoNotOptimize(back);
    }
    // Each payload byte counts once although it is both encrypted and decrypted, so the rate is
    // that of the pair.
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(AesRoundTrip)->Arg(256)->Arg(64 << 10);

void Base64Decode(benchmark::State& state) {
    std::string text = platform::Base64Encode(std::string(64 << 10, 'y'));
    for (auto _ : state) benchmark::DoNotOptimize(platform::Base64Decode(text));
    // The rate counts encoded characters, not decoded bytes: 65536 bytes become 21846 groups of
    // four, 87384 characters.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(Base64Decode);

void JsonRowsRead(benchmark::State& state) {
    platform::Json rows = platform::Json::array();
    for (int i = 0; i < state.range(0); ++i)
        rows.push_back({{"id", i}, {"name", "row" + std::to_string(i)}, {"rate", 0.5}, {"values", {1, 2, 3}}});
    // Rows are built and turned into text before the loop, so only parsing and mapping are timed.
    std::string text = platform::ToCompactText(rows);
    for (auto _ : state) benchmark::DoNotOptimize(platform::FromJsonText<std::vector<Row>>(text));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(JsonRowsRead)->Arg(5000);

// The endless loop keeps the task alive for the whole run; a task that returned would leave later
// steps with less to do.
platform::Task Idle() {
    while (true) co_await platform::NextFrame{};
}

void StepTasks(benchmark::State& state) {
    platform::EngineOptions options;
    options.logToStderr = false;
    platform::Engine engine(options);
    for (int i = 0; i < state.range(0); ++i) engine.Tasks().Start(Idle());
    for (auto _ : state) engine.Step();
    // An item is one task taken through one frame, so 1000 items pass per Step.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(StepTasks)->Arg(1000);

}  // namespace
