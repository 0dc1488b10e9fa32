#pragma once
// The stand-in game server's small in-memory world. Function handlers run one at a time under the
// server's lock, so they read and change it freely. Functions added later keep their own state as
// parts: `world.Part<Accounts>()` makes an Accounts on first use and keeps it for the server's life.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>

#include "platform/core/Result.h"

class GameWorld {
public:
    // Milliseconds since 1970-01-01 00:00 UTC; the system clock unless a test sets one.
    std::function<int64_t()> clock;
    int64_t NowUnixMilliseconds() const;

    // The master-data archive that the content server publishes; "GetClientDataMD5" names its MD5.
    std::filesystem::path clientDataArchive;

    // Runs after every call's handler, under the same lock (KeptWorld.h writes the world out here). A
    // failure means the call's change could not be kept: the call is refused.
    std::function<platform::Status(GameWorld&, const std::string& function)> afterCall;

    template <typename T>
    T& Part() {
        auto key = std::type_index(typeid(T));
        auto it = parts_.find(key);
        if (it == parts_.end()) it = parts_.emplace(key, std::make_shared<T>()).first;
        return *static_cast<T*>(it->second.get());
    }

private:
    std::map<std::type_index, std::shared_ptr<void>> parts_;
};
