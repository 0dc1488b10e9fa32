#pragma once
// The local player profile "PlayerProfile.txt": a flat map of avatar and loadout values with defaults.
#include <string>
#include <string_view>

#include "platform/core/OrderedMap.h"

class PlayerProfile {
public:
    static constexpr const char* kFileName = "PlayerProfile.txt";

    // Made and loaded on first use.
    static PlayerProfile& instance();

    platform::OrderedTextMap globalValue;

    void Load();
    void Save();
    // Adds the defaults of the named setting that globalValue lacks; true when anything was added.
    bool CheckField(std::string_view settingName);

    bool IsLoaded() const { return isLoad_; }

private:
    bool isLoad_ = false;
};
