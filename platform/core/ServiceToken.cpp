/*
 * Issues and checks expiring credentials by signing a user id together with its expiry. Issuing
 * and checking build the same text with SignedText and sign it with Mac, so the two must change
 * together. A check goes from presence and shape to signature and then to expiry, and stops at the
 * first failure with its reason in why.
 */
#include "platform/core/ServiceToken.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <array>
#include <charconv>
#include <chrono>

#include "platform/core/Crypto.h"

namespace platform {

namespace {

constexpr size_t kMacBytes = 32;
// The longest issued token has 20 characters of expiry, a dot and 64 hex digits, 85 in all.
constexpr size_t kMaxTokenBytes = 96;

// What is signed: a fixed tag (so that no other signature of the same secret passes), the id, the expiry.
std::string SignedText(std::string_view userId, int64_t expiresAt) {
    // Changing this text in any way invalidates the tokens already issued. The expiry follows the
    // last newline, which keeps it apart from the id.
    std::string text = "service-token-1\n";
    text += userId;
    text += '\n';
    text += std::to_string(expiresAt);
    return text;
}

bool Mac(std::string_view secret, std::string_view text, std::array<uint8_t, kMacBytes>& out) {
    unsigned int length = 0;
    const uint8_t* done =
        HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()),
             reinterpret_cast<const uint8_t*>(text.data()), text.size(), out.data(), &length);
    return done && length == kMacBytes;
}

}  // namespace

std::string NewServiceSecret() {
    std::array<uint8_t, 32> bytes{};
    // RAND_bytes reports success as 1; the zeroed buffer must not pass for a secret.
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) return "";
    return ToHexLower(bytes);
}

std::string IssueServiceToken(std::string_view secret, std::string_view userId, int64_t expiresAt) {
    std::array<uint8_t, kMacBytes> mac{};
    if (secret.empty() || !Mac(secret, SignedText(userId, expiresAt), mac)) return "";
    return std::to_string(expiresAt) + "." + ToHexLower(mac);
}

// On success why is left as it was.
bool CheckServiceToken(std::string_view secret, std::string_view userId, std::string_view token, int64_t now,
                       std::string& why) {
    if (secret.empty()) {
        why = "the service has no key to check credentials with";
        return false;
    }
    if (token.empty()) {
        why = "no credential";
        return false;
    }
    const size_t dot = token.find('.');
    int64_t expiresAt = 0;
    if (token.size() > kMaxTokenBytes || dot == std::string_view::npos || dot == 0) {
        why = "the credential is malformed";
        return false;
    }
    // Parsing must stop exactly at the dot: "12x." stops at the x and is refused.
    auto [end, ec] = std::from_chars(token.data(), token.data() + dot, expiresAt);
    auto given = FromHex(token.substr(dot + 1));
    if (ec != std::errc() || end != token.data() + dot || !given || given->size() != kMacBytes) {
        why = "the credential is malformed";
        return false;
    }
    // Signed again from the caller's id and the token's own expiry, so altering either one gives a
    // different MAC. The length was checked above because CRYPTO_memcmp reads 32 bytes from both
    // sides, in time that does not depend on where they differ.
    std::array<uint8_t, kMacBytes> mac{};
    if (!Mac(secret, SignedText(userId, expiresAt), mac) ||
        CRYPTO_memcmp(mac.data(), given->data(), kMacBytes) != 0) {
        why = "the credential was not issued for this user id";
        return false;
    }
    // The expiry second itself is already too late.
    if (now >= expiresAt) {
        why = "the credential has expired";
        return false;
    }
    return true;
}

// Wall-clock time, so it jumps when the system clock is adjusted.
int64_t UnixSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

}  // namespace platform
