#include "game/server/DeEncode.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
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

// Bytes read as UTF-8 text: ill-formed parts become U+FFFD, as a text decoder would show them.
std::string ReadUtf8(std::string raw) {
    if (platform::IsValidUtf8(raw)) return raw;
    std::string out;
    out.reserve(raw.size() + 8);
    for (size_t i = 0; i < raw.size();) {
        const platform::Utf8Step step = platform::Utf8At(raw, i);
        if (step.valid)
            out.append(raw, i, step.length);
        else
            out.append(kReplacement);
        i += step.length;
    }
    return out;
}

// The rotation of byte i under a key depends only on i modulo two key letters, so a key's rotations are
// tabled once: as masks over eight bytes at a time, one set per word of the period rounded up to whole
// words. Each word is then rotated lane by lane in three steps (by 1, 2 and 4 where the lane's count has
// that bit). Decrypting rotates the other way (right by s is left by 8 - s).
static_assert(std::endian::native == std::endian::little, "the rotation masks assume little-endian lanes");

void RotateAll(char* bytes, size_t size, std::string_view key, bool decrypt) {
    const size_t period = 2 * key.size();
    auto leftAt = [&](size_t i) {
        const int s = DeEncode::GetHalfBase64(key, i % period);
        return static_cast<unsigned>(decrypt ? (8 - s) & 7 : s);
    };
    size_t words = period;
    while (words % 8 != 0)
        words += period;
    words /= 8;
    // masks[3 * w + k]: 0xFF in each lane of word w whose count has bit k.
    std::vector<uint64_t> masks(3 * words, 0);
    for (size_t w = 0; w < words; ++w)
        for (size_t lane = 0; lane < 8; ++lane) {
            const unsigned left = leftAt(8 * w + lane);
            for (unsigned k = 0; k < 3; ++k)
                if (left & (1u << k)) masks[3 * w + k] |= uint64_t{0xFF} << (8 * lane);
        }
    constexpr uint64_t kHigh[3] = {0xFEFEFEFEFEFEFEFEull, 0xFCFCFCFCFCFCFCFCull, 0xF0F0F0F0F0F0F0F0ull};
    auto rotateWord = [&](uint64_t x, const uint64_t* m) {
        for (unsigned k = 0; k < 3; ++k) {
            const unsigned s = 1u << k;
            const uint64_t rotated = ((x << s) & kHigh[k]) | ((x >> (8 - s)) & ~kHigh[k]);
            x = (rotated & m[k]) | (x & ~m[k]);
        }
        return x;
    };

    const size_t whole = size / 8;
    for (size_t start = 0; start < whole; start += words) {
        const size_t n = std::min(words, whole - start);
        char* run = bytes + 8 * start;
        for (size_t w = 0; w < n; ++w) {
            uint64_t x;
            std::memcpy(&x, run + 8 * w, 8);
            x = rotateWord(x, &masks[3 * w]);
            std::memcpy(run + 8 * w, &x, 8);
        }
    }
    for (size_t i = whole * 8; i < size; ++i) {
        const unsigned v = static_cast<uint8_t>(bytes[i]), left = leftAt(i);
        bytes[i] = static_cast<char>(static_cast<uint8_t>((v << left) | (v >> (8 - left))));
    }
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
    auto bytes = platform::Base64DecodeToText(cipherData);
    if (!bytes) {
        LogCryptographicError(bytes.error());
        return std::nullopt;
    }
    std::string text = std::move(bytes).value();
    auto plain = platform::AesCbcDecryptInPlace(
        std::span<uint8_t>(reinterpret_cast<uint8_t*>(text.data()), text.size()), ck, civ);
    if (!plain) {
        LogCryptographicError(plain.error());
        return std::nullopt;
    }
    text.resize(*plain);
    text = ReadUtf8(std::move(text));
    if (platform::StripUtf8Bom(text).size() != text.size()) text.erase(0, 3);
    return text;
}

std::optional<std::string> DeEncode::EncryptFast(std::string_view text, std::string_view key) {
    if (key.empty()) {
        LogCryptographicError("the key is empty");
        return std::nullopt;
    }
    std::string bytes(text);
    RotateAll(bytes.data(), bytes.size(), key, false);
    return platform::Base64Encode(bytes);
}

std::optional<std::string> DeEncode::DecryptFast(std::string_view text, std::string_view key) {
    if (key.empty()) {
        LogCryptographicError("the key is empty");
        return std::nullopt;
    }
    auto bytes = platform::Base64DecodeToText(text);
    if (!bytes) {
        LogCryptographicError(bytes.error());
        return std::nullopt;
    }
    RotateAll(bytes->data(), bytes->size(), key, true);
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
    static constexpr std::array<uint8_t, 256> kIndex = [] {
        std::array<uint8_t, 256> index{};
        index.fill(255);
        for (size_t i = 0; i < kBase64Alphabet.size(); ++i)
            index[static_cast<uint8_t>(kBase64Alphabet[i])] = static_cast<uint8_t>(i);
        return index;
    }();
    return kIndex[static_cast<uint8_t>(ch)];
}

int DeEncode::GetHalfBase64(std::string_view str64, std::size_t idx) {
    if (str64.empty()) return 0;
    size_t h = idx / 2;
    if (h >= str64.size()) h %= str64.size();
    const uint8_t v = GetBase64Byte(str64[h]);
    return idx % 2 == 0 ? (v & 7) : ((v >> 3) & 7);
}
