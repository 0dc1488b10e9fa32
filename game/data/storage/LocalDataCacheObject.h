#pragma once
// The device record "userDataCache": which account this device plays.
#include <optional>
#include <string>
#include <tuple>

#include "platform/core/JsonRecord.h"

class LocalDataCacheObject {
public:
    static constexpr const char* kFileName = "userDataCache";

    // The account id this device last logged in with; "" when none.
    std::string seqID;
    // The device's unique identifier as the engine reports it.
    std::string deviceID;
    // The account's public id, shown to the player.
    std::string publicID;

    void UpdateLocalDataCache(const std::string& UID, const std::string& publicID);

    // The record in "userDataCache"; nothing when the file is missing, or (logged) when it is not the
    // record's JSON, in which case the file is left as it is.
    static std::optional<LocalDataCacheObject> LoadLocalDataCache();
    bool SaveLocalDataCache() const;

    static constexpr auto JsonMembers() {
        return std::make_tuple(platform::JsonField("seqID", &LocalDataCacheObject::seqID),
                               platform::JsonField("deviceID", &LocalDataCacheObject::deviceID),
                               platform::JsonField("publicID", &LocalDataCacheObject::publicID));
    }
};
