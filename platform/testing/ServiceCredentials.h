#pragma once
// The secret the in-process realtime and chat services of the tests check credentials with, and the
// credentials signed with it, as a game server hands them out at log-in.
//
//   data.UID = "uid1";
//   data.serviceToken = platform::testing::TestServiceToken(data.UID);
#include <string>

#include "platform/core/ServiceToken.h"

namespace platform::testing {

inline constexpr const char* kTestServiceSecret = "test-service-secret";

// Valid for an hour.
inline std::string TestServiceToken(const std::string& userId) {
    return IssueServiceToken(kTestServiceSecret, userId, UnixSeconds() + 3600);
}

}  // namespace platform::testing
