#pragma once
// Byte-level ciphers, digests and hex: AES-CBC with PKCS7 padding, MD5, CRC-32.
// Keys and initialisation vectors are raw bytes carried in text (a std::string_view of any bytes).
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Result.h"

namespace platform {

// The bytes of a text, for calling the span overloads.
inline std::span<const uint8_t> AsBytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// AES-CBC with PKCS7 padding. The key length picks the variant: 16, 24 or 32 bytes for AES-128,
// AES-192 or AES-256. The iv must be 16 bytes. Any other length is a failure.
Result<std::vector<uint8_t>> AesCbcEncrypt(std::span<const uint8_t> plain, std::string_view key,
                                           std::string_view iv);
// Fails on a cipher text that is empty or not whole blocks, and on bad padding (usually a wrong key;
// a wrong key can pass the padding check by chance, so callers that must know verify the content).
Result<std::vector<uint8_t>> AesCbcDecrypt(std::span<const uint8_t> cipher, std::string_view key,
                                           std::string_view iv);

// The same in place: the plain text overwrites the start of the buffer; answers its length.
Result<size_t> AesCbcDecryptInPlace(std::span<uint8_t> buffer, std::string_view key, std::string_view iv);

std::array<uint8_t, 16> Md5(std::span<const uint8_t> data);
std::array<uint8_t, 16> Md5(std::string_view text);
// 32 lower-case hex digits.
std::string Md5Hex(std::span<const uint8_t> data);
std::string Md5Hex(std::string_view text);

// The zip/PNG CRC-32 (reflected polynomial 0xEDB88320).
uint32_t Crc32(std::span<const uint8_t> data);
uint32_t Crc32(std::string_view text);

std::string ToHexLower(std::span<const uint8_t> data);
// Accepts upper and lower case digits; refuses odd length and any other character (no spaces, no "0x").
Result<std::vector<uint8_t>> FromHex(std::string_view hex);

}  // namespace platform
