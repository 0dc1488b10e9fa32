#pragma once
// The credential that lets a player into the realtime services under its user id: the game server,
// which knows which account logged in, signs the user id and an expiry time with a secret it shares
// with the services, and each service checks the signature before it takes the id. The token is
// "<expiry, whole seconds since 1970>.<HMAC-SHA256 in hex>"; the secret is never logged or shown.
//
//   std::string secret = NewServiceSecret();                       // shared by the three servers
//   std::string token = IssueServiceToken(secret, uid, now + 3600);
//   std::string why;
//   if (!CheckServiceToken(secret, uid, token, now, why)) ... refuse with `why` ...
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// 32 random bytes as 64 hex digits; empty when the system has no random source.
std::string NewServiceSecret();

// Empty when the secret is empty.
std::string IssueServiceToken(std::string_view secret, std::string_view userId, int64_t expiresAt);

// True when the token was issued with this secret for this user id and `now` is before its expiry.
bool CheckServiceToken(std::string_view secret, std::string_view userId, std::string_view token, int64_t now,
                       std::string& why);

// Whole seconds since 1970 by the system clock, the time tokens expire in.
int64_t UnixSeconds();

}  // namespace platform
