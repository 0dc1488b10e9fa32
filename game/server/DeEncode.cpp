/*
 * Turns text into Base64 cipher text and back by two routes, AES-CBC and a rotation of each byte,
 * and wraps the platform's digest and hex functions. Both ways back decode the Base64, undo the
 * cipher and pass the bytes through ReadUtf8, so callers get well-formed UTF-8 even from odd
 * bytes. Both directions of the rotation take their counts from GetHalfBase64, so a change there
 * makes text enciphered earlier unreadable.
 */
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

// Bytes read as UTF-8 text: ill-formed parts become U+FFFD, as a text decoder would show them.
std::string ReadUtf8(std::vector<uint8_t> bytes) {
    std::string raw(bytes.begin(), bytes.end());
    if (platform::IsValidUtf8(raw)) return raw;
    std::string out;
    // The replacement takes three bytes, so a single bad byte grows the text by two; the spare 8
    // covers four of those before the string must grow.
    out.reserve(raw.size() + 8);
    for (size_t i = 0; i < raw.size();) {
        const platform::Utf8Step step = platform::Utf8At(raw, i);
        if (step.valid)
            out.append(raw, i, step.length);
        else
            out.append(kReplacement);
        // Steps over the whole ill-formed part, so a cut-off sequence such as E2 82 leaves one
        // replacement character, not two.
        i += step.length;
    }
    return out;
}

uint8_t Rotate(uint8_t b, int left) {
    // DecryptFast passes 8 for a count of 0, and the mask turns that into no rotation. Example of
    // the step below: 0x43 left by 3 is 0x18 from the left shift and 0x02 from the right, together
    // 0x1A.
    left &= 7;
    if (left == 0) return b;
    return static_cast<uint8_t>((b << left) | (b >> (8 - left)));
}

// Sizes are counted in bytes of the text as given, without hex decoding. The key is checked first,
// so when both are wrong why names the key.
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
    // Unusable key or vector sizes also end here, as a failed result that is logged.
    auto plain = platform::AesCbcDecrypt(*bytes, ck, civ);
    if (!plain) {
        LogCryptographicError(plain.error());
        return std::nullopt;
    }
    std::string text = ReadUtf8(std::move(plain).value());
    return std::string(platform::StripUtf8Bom(text));
}

std::optional<std::string> DeEncode::EncryptFast(std::string_view text, std::string_view key) {
    // With an empty key each count would be 0 and the output would be the plain text in Base64, so
    // it is refused.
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
    // Both sides are lowered, so a hash written in upper case still matches.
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
    // 255 lies outside the indexes 0 to 63. Its low six bits are all set, so in GetHalfBase64 such
    // a character gives 7 for both of its bytes.
    return index == std::string_view::npos ? uint8_t{255} : static_cast<uint8_t>(index);
}

int DeEncode::GetHalfBase64(std::string_view str64, std::size_t idx) {
    if (str64.empty()) return 0;
    // One key character serves two bytes: the even one takes its low three bits, the odd one the
    // next three. With key "Bz", index 3 falls on 'z' = 51 and gives 6; index 4 wraps round to 'B'
    // = 1 and gives 1.
    size_t h = idx / 2;
    if (h >= str64.size()) h %= str64.size();
    const uint8_t v = GetBase64Byte(str64[h]);
    return idx % 2 == 0 ? (v & 7) : ((v >> 3) & 7);
}
