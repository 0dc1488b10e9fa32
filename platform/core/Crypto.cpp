/*
 * Encrypts and decrypts with AES-CBC, computes MD5 and CRC-32 checksums, and converts bytes to and
 * from hex. All AES entry points end in one routine that checks key, IV and input lengths before
 * OpenSSL sees them; the vector versions give it a fresh buffer, while the in-place version gives
 * it the caller's own. AES and hex parsing report bad input through Result, whereas the checksums
 * return plain values. No state is kept between calls here, but OpenSSL's error queue belongs to
 * the thread, so failed OpenSSL calls drain it.
 */
#include "platform/core/Crypto.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <limits>
#include <memory>

#include "platform/core/Log.h"

namespace platform {

namespace {

constexpr size_t kAesBlock = 16;

// The key's length in bytes alone picks the AES variant; null marks an unsupported length, which
// AesCbc turns into a failure.
const EVP_CIPHER* AesCbcForKey(size_t keyLength) {
    switch (keyLength) {
        case 16:
            return EVP_aes_128_cbc();
        case 24:
            return EVP_aes_192_cbc();
        case 32:
            return EVP_aes_256_cbc();
        default:
            return nullptr;
    }
}

// Drains OpenSSL's per-thread error queue so a failure here does not surface in a later, unrelated call.
std::string TakeOpenSslError() {
    // This takes the earliest queued error, which becomes the message; the clear below drops the
    // rest. An empty queue gives an empty text.
    unsigned long code = ERR_get_error();
    std::string text;
    if (code != 0) {
        char buffer[256];
        ERR_error_string_n(code, buffer, sizeof buffer);
        text = buffer;
    }
    ERR_clear_error();
    return text;
}

struct CipherCtxDeleter {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

// Runs the cipher from input to out (room for input.size() + 16 bytes; out may be input itself) and
// answers the length written.
Result<size_t> AesCbc(bool encrypt, std::span<const uint8_t> input, uint8_t* out, std::string_view key,
                      std::string_view iv) {
    using R = Result<size_t>;
    const char* what = encrypt ? "AES-CBC encrypt" : "AES-CBC decrypt";
    const EVP_CIPHER* cipher = AesCbcForKey(key.size());
    if (!cipher)
        return R::Failure(std::string(what) + ": key must be 16, 24 or 32 bytes, got " +
                          std::to_string(key.size()));
    // EVP receives bare pointers for key and IV and reads as many bytes as the cipher calls for,
    // so both lengths must be checked before init.
    if (iv.size() != kAesBlock)
        return R::Failure(std::string(what) + ": iv must be 16 bytes, got " + std::to_string(iv.size()));
    // Padding makes even an empty plain text one full block, so valid cipher text is never empty.
    // Encryption takes any length, zero included.
    if (!encrypt && (input.empty() || input.size() % kAesBlock != 0))
        return R::Failure(std::string(what) + ": cipher text length " + std::to_string(input.size()) +
                          " is not a positive multiple of 16");
    // EVP takes int lengths.
    if (input.size() > static_cast<size_t>(std::numeric_limits<int>::max()) - kAesBlock)
        return R::Failure(std::string(what) + ": input too large");

    // Owned from here on, so every early return below frees the context.
    std::unique_ptr<EVP_CIPHER_CTX, CipherCtxDeleter> ctx(EVP_CIPHER_CTX_new());
    if (!ctx) return R::Failure(std::string(what) + ": cannot create cipher context");
    auto keyBytes = reinterpret_cast<const unsigned char*>(key.data());
    auto ivBytes = reinterpret_cast<const unsigned char*>(iv.data());
    if (EVP_CipherInit_ex(ctx.get(), cipher, nullptr, keyBytes, ivBytes, encrypt ? 1 : 0) != 1)
        return R::Failure(std::string(what) + ": init failed: " + TakeOpenSslError());

    int written = 0;
    if (EVP_CipherUpdate(ctx.get(), out, &written, input.data(), static_cast<int>(input.size())) != 1)
        return R::Failure(std::string(what) + ": failed: " + TakeOpenSslError());
    int finalWritten = 0;
    // Padding stays at OpenSSL's default, so the last block is settled here. Encrypting 20 bytes
    // writes 16 in the update and 16 here, 32 in all; decrypting those 32 writes 16, then the
    // remaining 4.
    if (EVP_CipherFinal_ex(ctx.get(), out + written, &finalWritten) != 1) {
        std::string detail = TakeOpenSslError();
        if (encrypt) return R::Failure(std::string(what) + ": failed: " + detail);
        return R::Failure(std::string(what) + ": bad padding (wrong key or damaged data): " + detail);
    }
    return static_cast<size_t>(written) + static_cast<size_t>(finalWritten);
}

Result<std::vector<uint8_t>> AesCbcToVector(bool encrypt, std::span<const uint8_t> input,
                                            std::string_view key, std::string_view iv) {
    using R = Result<std::vector<uint8_t>>;
    // The extra block covers padding: 16 plain bytes encrypt to 32. The resize below cuts the
    // vector to what was really written.
    std::vector<uint8_t> out(input.size() + kAesBlock);
    auto written = AesCbc(encrypt, input, out.data(), key, iv);
    if (!written) return R::Failure(written.error());
    out.resize(*written);
    return out;
}

}  // namespace

Result<std::vector<uint8_t>> AesCbcEncrypt(std::span<const uint8_t> plain, std::string_view key,
                                           std::string_view iv) {
    return AesCbcToVector(true, plain, key, iv);
}

Result<std::vector<uint8_t>> AesCbcDecrypt(std::span<const uint8_t> cipher, std::string_view key,
                                           std::string_view iv) {
    return AesCbcToVector(false, cipher, key, iv);
}

// The result is the plain text's length at the front of the buffer; bytes after it are not plain
// text. A failure at the padding step comes after the update has already overwritten part of the
// buffer, so the cipher text is lost then.
Result<size_t> AesCbcDecryptInPlace(std::span<uint8_t> buffer, std::string_view key, std::string_view iv) {
    // Decrypting never writes more than it has read, so the plain text can overwrite the cipher text.
    return AesCbc(false, buffer, buffer.data(), key, iv);
}

std::array<uint8_t, 16> Md5(std::span<const uint8_t> data) {
    std::array<uint8_t, 16> digest{};
    unsigned int length = 0;
    // Only fails when the provider lacks MD5 (a FIPS-only build); say so instead of passing silently.
    if (EVP_Digest(data.data(), data.size(), digest.data(), &length, EVP_md5(), nullptr) != 1 ||
        length != digest.size()) {
        Log::Error("MD5 unavailable: " + TakeOpenSslError());
        // The caller gets sixteen zero bytes on failure, with the log entry as the only sign of
        // it.
        digest.fill(0);
    }
    return digest;
}

std::array<uint8_t, 16> Md5(std::string_view text) {
    return Md5(AsBytes(text));
}

std::string Md5Hex(std::span<const uint8_t> data) {
    return ToHexLower(Md5(data));
}

std::string Md5Hex(std::string_view text) {
    return Md5Hex(AsBytes(text));
}

uint32_t Crc32(std::span<const uint8_t> data) {
    // Asks zlib for its starting value, which is also the result for empty input.
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes uInt lengths; feed very large inputs in pieces.
    constexpr size_t kChunk = 1u << 30;
    for (size_t offset = 0; offset < data.size(); offset += kChunk) {
        size_t n = std::min(kChunk, data.size() - offset);
        // Each piece continues from the previous value, so the result equals one pass over the
        // whole input.
        crc = crc32(crc, data.data() + offset, static_cast<uInt>(n));
    }
    return static_cast<uint32_t>(crc);
}

uint32_t Crc32(std::string_view text) {
    return Crc32(AsBytes(text));
}

std::string ToHexLower(std::span<const uint8_t> data) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(data.size() * 2);
    for (uint8_t b : data) {
        out += kDigits[b >> 4];
        out += kDigits[b & 0x0f];
    }
    return out;
}

namespace {
// Gives 0 to 15, or -1 for a character that is not a hex digit.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

// Reverses ToHexLower but also takes upper case. Empty text gives an empty vector; prefixes and
// separators are refused.
Result<std::vector<uint8_t>> FromHex(std::string_view hex) {
    using R = Result<std::vector<uint8_t>>;
    if (hex.size() % 2 != 0) return R::Failure("hex text has odd length " + std::to_string(hex.size()));
    std::vector<uint8_t> out;
    out.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
        int hi = HexValue(hex[i]);
        int lo = HexValue(hex[i + 1]);
        // Checked before the shift so that -1 never enters a byte. The message names the first bad
        // character: "0g" reports offset 1.
        if (hi < 0 || lo < 0)
            return R::Failure("hex text has a non-hex character at offset " +
                              std::to_string(hi < 0 ? i : i + 1));
        // "Af" gives 10 and 15, so 10 * 16 + 15 = 175.
        out.push_back(static_cast<uint8_t>(hi << 4 | lo));
    }
    return out;
}

}  // namespace platform
