// The session cipher's decoder, key and text both fuzzed: [key length][key][cipher text]. A key and a
// text that is valid UTF-8 must also survive the round trip through the encoder.
#include "fuzz/FuzzSupport.h"
#include "game/server/DeEncode.h"
#include "platform/core/Text.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::QuietLog();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    const std::string_view key = in.Part();
    const std::string_view text = in.Rest();
    auto plain = DeEncode::DecryptFast(text, key);
    if (plain && !platform::IsValidUtf8(*plain)) fuzz::Fail("DecryptFast gave text that is not UTF-8");

    if (!key.empty() && platform::IsValidUtf8(text)) {
        auto cipher = DeEncode::EncryptFast(text, key);
        if (!cipher) fuzz::Fail("EncryptFast refused a non-empty key");
        auto back = DeEncode::DecryptFast(*cipher, key);
        if (!back || *back != text) fuzz::Fail("EncryptFast then DecryptFast changed the text");
    }
    return 0;
}
