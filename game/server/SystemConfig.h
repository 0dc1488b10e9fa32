#pragma once
// The client configuration: a flat map of texts loaded once per run from "Global.txt", which is written
// from a built-in preset on a fresh device.
#include <string>
#include <string_view>

#include "platform/core/OrderedMap.h"
#include "platform/engine/Task.h"

class SystemConfig {
public:
    static constexpr const char* kFileName = "Global.txt";

    // Made and loaded on first use.
    static SystemConfig& instance();

    platform::OrderedTextMap global;

    void Load();
    // The five preset members for "dev", in order; empty for any other name.
    static platform::OrderedTextMap GenerateConfig(std::string_view settingName);
    // Nothing to fetch: ends the first time it is stepped.
    static platform::Task LoadConfigFromURL();

    bool IsLoaded() const { return isLoad_; }

private:
    bool isLoad_ = false;
};
