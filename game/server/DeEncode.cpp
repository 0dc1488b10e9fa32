#include "game/server/DeEncode.h"

#include <iostream>
#include <vector>

#include "platform/core/Base64.h"
#include "platform/core/Crypto.h"
#include "platform/core/Log.h"
#include "platform/core/Text.h"

namespace {

constexpr std::string_view kBase64Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

void LogCryptographicError(std::string_view message) {
    platform::Log::Info("A Cryptographic error occurred: " + std::string(message));
}

// Length of the well-formed sequence starting at i, or of the longest prefix of one (at least 1) that
// a decoder replaces with a single U+FFFD.
size_t Utf8Sequence(std::string_view s, size_t i, bool& valid) {
    const auto b0 = static_cast<uint8_t>(s[i]);
    valid = false;
    if (b0 < 0x80) {
        valid = true;
        return 1;
    }
    size_t need;
    uint8_t lo = 0x80, hi = 0xBF;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        if (b0 == 0xE0) lo = 0xA0;
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        if (b0 == 0xF0) lo = 0x90;
        if (b0 == 0xF4) hi = 0x8F;
    } else {
        return 1;
    }
    size_t n = 1;
    for (; n <= need; ++n) {
        if (i + n >= s.size()) return n;
        const auto b = static_cast<uint8_t>(s[i + n]);
        if (b < lo || b > hi) return n;
        lo = 0x80;
        hi = 0xBF;
    }
    valid = true;
    return n;
}

// Bytes read as UTF-8 text: ill-formed parts become U+FFFD, as a text decoder would show them.
std::string ReadUtf8(std::vector<uint8_t> bytes) {
    std::string raw(bytes.begin(), bytes.end());
    if (platform::IsValidUtf8(raw)) return raw;
    std::string out;
    out.reserve(raw.size() + 8);
    for (size_t i = 0; i < raw.size();) {
        bool valid = false;
        size_t n = Utf8Sequence(raw, i, valid);
        if (valid)
            out.append(raw, i, n);
        else
            out.append(kReplacement);
        i += n;
    }
    return out;
}

uint8_t Rotate(uint8_t b, int left) {
    left &= 7;
    if (left == 0) return b;
    return static_cast<uint8_t>((b << left) | (b >> (8 - left)));
}

bool ValidAesSizes(std::string_view ck, std::string_view civ, std::string& why) {
    if (ck.size() != 16 && ck.size() != 24 && ck.size() != 32) {
        why =
            "Specified key is not a valid size for this algorithm (" + std::to_string(ck.size()) + " bytes).";
        return false;
    }
    if (civ.size() != 16) {
        why = "Specified initialization vector (IV) does not match the block size for this algorithm (" +
              std::to_string(civ.size()) + " bytes).";
        return false;
    }
    return true;
}

}  // namespace

platform::Result<std::string> DeEncode::EncryptString(std::string_view message, std::string_view ck,
                                                      std::string_view civ) {
    std::string why;
    if (!ValidAesSizes(ck, civ, why)) return platform::Result<std::string>::Failure(why);
    auto cipher = platform::AesCbcEncrypt(platform::AsBytes(message), ck, civ);
    if (!cipher) {
        // Standard output rather than the engine log.
        std::cout << "A Cryptographic error occurred: " << cipher.error() << std::endl;
        return platform::Result<std::string>::Failure(cipher.error());
    }
    return platform::Base64Encode(*cipher);
}

std::optional<std::string> DeEncode::Decrypt(std::string_view cipherData, std::string_view ck,
                                             std::string_view civ) {
    auto bytes = platform::Base64Decode(cipherData);
    if (!bytes) {
        LogCryptographicError(bytes.error());
        return std::nullopt;
    }
    auto plain = platform::AesCbcDecrypt(*bytes, ck, civ);
    if (!plain) {
        LogCryptographicError(plain.error());
        return std::nullopt;
    }
    std::string text = ReadUtf8(std::move(plain).value());
    return std::string(platform::StripUtf8Bom(text));
}

std::optional<std::string> DeEncode::EncryptFast(std::string_view text, std::string_view key) {
    if (key.empty()) {
        LogCryptographicError("the key is empty");
        return std::nullopt;
    }
    std::vector<uint8_t> bytes(text.begin(), text.end());
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = Rotate(bytes[i], GetHalfBase64(key, i));
    return platform::Base64Encode(bytes);
}

std::optional<std::string> DeEncode::DecryptFast(std::string_view text, std::string_view key) {
    if (key.empty()) {
        LogCryptographicError("the key is empty");
        return std::nullopt;
    }
    auto bytes = platform::Base64Decode(text);
    if (!bytes) {
        LogCryptographicError(bytes.error());
        return std::nullopt;
    }
    // Rotating right by s is rotating left by 8 - s.
    for (size_t i = 0; i < bytes->size(); ++i)
        (*bytes)[i] = Rotate((*bytes)[i], 8 - GetHalfBase64(key, i));
    return ReadUtf8(std::move(bytes).value());
}

std::string DeEncode::GetMd5Hash(std::span<const uint8_t> bytes) {
    return platform::Md5Hex(bytes);
}

std::string DeEncode::GetMd5Hash(std::string_view input) {
    return platform::Md5Hex(input);
}

bool DeEncode::VerifyMd5Hash(std::string_view input, std::string_view hash) {
    return platform::ToLowerAscii(GetMd5Hash(input)) == platform::ToLowerAscii(hash);
}

uint32_t DeEncode::GetCRC32Hash(std::span<const uint8_t> data) {
    return platform::Crc32(data);
}

std::string DeEncode::ByteArrayToString(std::span<const uint8_t> ba) {
    return platform::ToHexLower(ba);
}

std::string DeEncode::ByteToString(uint8_t b) {
    return platform::ToHexLower(std::span<const uint8_t>(&b, 1));
}

uint8_t DeEncode::GetBase64Byte(char ch) {
    size_t index = kBase64Alphabet.find(ch);
    return index == std::string_view::npos ? uint8_t{255} : static_cast<uint8_t>(index);
}

int DeEncode::GetHalfBase64(std::string_view str64, std::size_t idx) {
    if (str64.empty()) return 0;
    size_t h = idx / 2;
    if (h >= str64.size()) h %= str64.size();
    const uint8_t v = GetBase64Byte(str64[h]);
    return idx % 2 == 0 ? (v & 7) : ((v >> 3) & 7);
}
