// Reading one game-server reply of 1 to 15 MB as the transport does (envelope, decipher, record), with
// the heap's rise above the reply's own body while it is read, as a multiple of the body's size.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "game/server/BuildSettings.h"
#include "game/server/DeEncode.h"
#include "game/server/ServerResponseObject.h"
#include "game/server/ServerUtil.h"
#include "platform/core/Base64.h"
#include "platform/core/Json.h"
#include "tests/support/HeapPeak.h"

namespace {

// Builds the body from the inside out: a JSON record, Base64 inside an "output" object,
// encryption, then the "result" envelope. A session's key is used if there is one, otherwise the
// key and IV from the settings.
std::string Reply(size_t size, const std::optional<ServerUtil::Session>& session, const BuildSettings& settings) {
    std::string record = "[";
    // Base64 grows data by 4/3, and 9/16 allows for two such growths: for 1 MB the record stops
    // near 589,824 bytes, which Base64 makes 786,432.
    while (record.size() < size * 9 / 16)
        record += "{\"id\":" + std::to_string(record.size()) + ",\"name\":\"\xE6\xAD\xA6\xE5\x99\xA8\"},";
    // Overwrites the last entry's comma, so at least one entry must have been added.
    record.back() = ']';
    const std::string content = platform::ToCompactText(platform::Json{{"output", platform::Base64Encode(record)}});
    std::string cipher;
    if (session)
        cipher = DeEncode::EncryptFast(content, session->Key).value_or("");
    else if (auto aes = DeEncode::EncryptString(content, settings.cryptKey, settings.cryptIV))
        cipher = std::move(aes).value();
    return platform::ToCompactText(platform::Json{{"result", cipher}, {"code", "0"}});
}

void ReadReply(benchmark::State& state) {
    const BuildSettings settings;
    std::optional<ServerUtil::Session> session;
    if (state.range(1)) {
        session = ServerUtil::Session();
        session->ID = "s";
        session->Key = "Qm9vdHN0cmFwS2V5MTIzNDU2Nzg5MGFiY2RlZg";
    }
    // Built once, outside the timed loop; the shift turns megabytes into bytes.
    const std::string body = Reply(static_cast<size_t>(state.range(0)) << 20, session, settings);
    size_t peak = 0;
    for (auto _ : state) {
        ServerResponseObject output;
        // Reset while the body already exists, so the peak covers only what reading adds; the
        // largest rise over the iterations is kept.
        HeapPeak::Reset();
        ServerUtil::ReadReply("GetUserData", body, session, false, settings, output);
        peak = std::max(peak, HeapPeak::PeakAbove());
        if (output.IsFailed) state.SkipWithError("the reply did not read");
        benchmark::DoNotOptimize(output.Result.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(body.size()));
    // The body counted with what reading it adds.
    state.counters["peak/N"] = static_cast<double>(body.size() + peak) / static_cast<double>(body.size());
}
// The second argument selects the session key (1) or the settings key (0), so the two 15 MB runs
// compare both ciphers at one size.
BENCHMARK(ReadReply)->Args({1, 1})->Args({15, 1})->Args({15, 0})->ArgNames({"MB", "session"})
    ->Unit(benchmark::kMillisecond);

}  // namespace
