#pragma once
// The client's text ciphers and digests: AES-CBC text under a key and vector given as text, the
// per-byte rotation scheme keyed by a session key of Base64 letters, MD5 as lower-case hex, CRC-32.
// Stateless; failures come back as no text (or a failed result) with a log line, never as a throw.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/core/Result.h"

class DeEncode {
public:
    // Base64 of the AES-CBC (PKCS7) cipher text of the UTF-8 message. A key that is not 16, 24 or 32
    // bytes or a vector that is not 16 is refused before enciphering (a failed result, no output line);
    // a failure while enciphering prints its line to standard output and also fails.
    static platform::Result<std::string> EncryptString(std::string_view message, std::string_view ck,
                                                       std::string_view civ);
    // The deciphered text, or nothing with the cryptographic-error log line (also for text that is not
    // Base64). A byte-order mark at the start of the plain text is dropped.
    static std::optional<std::string> Decrypt(std::string_view cipherData, std::string_view ck,
                                              std::string_view civ);

    // Base64 of the rotated bytes; nothing (with the log line) for an empty key.
    static std::optional<std::string> EncryptFast(std::string_view text, std::string_view key);
    // The text back; nothing (with the log line) for text that is not Base64 or an empty key.
    static std::optional<std::string> DecryptFast(std::string_view text, std::string_view key);

    static std::string GetMd5Hash(std::span<const uint8_t> bytes);
    static std::string GetMd5Hash(std::string_view input);
    static bool VerifyMd5Hash(std::string_view input, std::string_view hash);
    static uint32_t GetCRC32Hash(std::span<const uint8_t> data);

    static std::string ByteArrayToString(std::span<const uint8_t> ba);
    static std::string ByteToString(uint8_t b);

    // Index in the Base64 alphabet; 255 for any other character.
    static uint8_t GetBase64Byte(char ch);
    // Rotation count 0..7 for byte idx under the key; 0 for an empty key.
    static int GetHalfBase64(std::string_view str64, std::size_t idx);
};
