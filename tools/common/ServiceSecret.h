#pragma once
// The secret the stand-alone game server signs the realtime and chat services' credentials with, and
// those services check them with: read from the environment, never from the command line (where
// other users of the machine could read it) and never logged. local_stack makes its own.
//
//   options.tokenSecret = ServiceSecretFromEnvironment();   // "" when unset
#include <cstdlib>
#include <string>

inline constexpr const char* kServiceSecretVariable = "SERVICE_TOKEN_SECRET";

inline std::string ServiceSecretFromEnvironment() {
    const char* value = std::getenv(kServiceSecretVariable);
    return value ? value : "";
}
