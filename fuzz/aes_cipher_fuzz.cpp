// The AES text cipher's decoder (replies without a session, master-data tables), key, vector and text
// fuzzed: [key length][key][iv length][iv][Base64 cipher text]. Text that is valid UTF-8 without a
// byte-order mark must also survive the round trip under a key and vector of valid sizes.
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
    const std::string_view iv = in.Part();
    const std::string_view text = in.Rest();
    auto plain = DeEncode::Decrypt(text, key, iv);
    if (plain && !platform::IsValidUtf8(*plain)) fuzz::Fail("Decrypt gave text that is not UTF-8");

    const bool sizesValid = (key.size() == 16 || key.size() == 24 || key.size() == 32) && iv.size() == 16;
    if (sizesValid && platform::IsValidUtf8(text) && platform::StripUtf8Bom(text).size() == text.size()) {
        auto cipher = DeEncode::EncryptString(text, key, iv);
        if (!cipher) fuzz::Fail("EncryptString refused valid key and vector sizes");
        auto back = DeEncode::Decrypt(*cipher, key, iv);
        if (!back || *back != text) fuzz::Fail("EncryptString then Decrypt changed the text");
    }
    return 0;
}
