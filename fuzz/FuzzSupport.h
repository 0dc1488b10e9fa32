#pragma once
// What the fuzz targets share: a log that keeps nothing, an engine on a temporary data folder for the
// decoders that need one, and a reader that splits one fuzz input into the parts a decoder takes.
//
//   extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
//       fuzz::Input in(data, size);
//       std::string_view key = in.Part();   // one length byte, then that many bytes
//       DeEncode::DecryptFast(in.Rest(), key);
//       return 0;
//   }
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <string_view>

#include "platform/core/Log.h"
#include "platform/engine/Engine.h"
#include "platform/testing/TestEngine.h"

namespace fuzz {

// Log lines go nowhere: a decoder's failure lines would drown the fuzzer's own output.
inline void QuietLog() {
    static platform::LogRouter router;
    router.SetEchoToStderr(false);
    platform::Log::SetRouter(&router);
}

// One engine for the whole run, made current, with virtual time and its data folder under the temporary
// folder (removed at exit).
inline platform::Engine& SharedEngine() {
    struct Holder {
        platform::testing::TempFolder folder{"fuzz"};
        std::unique_ptr<platform::Engine> engine;
        Holder() {
            platform::EngineOptions options;
            options.dataFolder = folder.Path() / "data";
            options.logToStderr = false;
            engine = std::make_unique<platform::Engine>(std::move(options));
            engine->MakeCurrent();
        }
    };
    static Holder holder;
    return *holder.engine;
}

// A property the decoder must keep did not hold: report it as a crash, with the reason.
[[noreturn]] inline void Fail(const char* why) {
    std::fprintf(stderr, "fuzz property violated: %s\n", why);
    std::abort();
}

class Input {
public:
    Input(const uint8_t* data, size_t size) : rest_(reinterpret_cast<const char*>(data), size) {}

    // One byte, 0 when the input has run out.
    uint8_t Byte() {
        if (rest_.empty()) return 0;
        auto b = static_cast<uint8_t>(rest_.front());
        rest_.remove_prefix(1);
        return b;
    }
    // A length byte, then that many bytes (fewer when the input runs out).
    std::string_view Part() {
        size_t n = Byte();
        std::string_view part = rest_.substr(0, n);
        rest_.remove_prefix(part.size());
        return part;
    }
    std::string_view Rest() const { return rest_; }
    std::span<const uint8_t> RestBytes() const {
        return {reinterpret_cast<const uint8_t*>(rest_.data()), rest_.size()};
    }

private:
    std::string_view rest_;
};

}  // namespace fuzz
