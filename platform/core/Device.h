#pragma once
// What the client reports about the device it runs on. The engine owns one.
#include <string>

namespace platform {

struct DeviceInfo {
    std::string uniqueIdentifier;
    // 11 is the Android platform code the client reports to the servers.
    int platformCode = 11;
    bool isEditor = false;
    std::string model;
};

}  // namespace platform
