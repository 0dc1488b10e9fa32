#pragma once
// Named integer game settings ("ConfigInt.json"), read by key wherever the game needs a tunable number.
// Unset until the master data is loaded.
#include <string>
#include <string_view>
#include <vector>

#include "game/data/tables/TableRows.h"

class ConfigIntData {
public:
    class ConfigIntDataInfo {
    public:
        std::string key;
        int content = 0;

        ConfigIntDataInfo() = default;
        ConfigIntDataInfo(std::string key, int content) : key(std::move(key)), content(content) {}

        static constexpr auto JsonMembers() {
            return std::make_tuple(platform::JsonField("key", &ConfigIntDataInfo::key),
                                   platform::JsonField("content", &ConfigIntDataInfo::content));
        }
    };

    static ConfigIntData& GetInstance();

    platform::Status SetConfigIntDataInfo(std::string_view json);
    // The first row's content for the exact key; -1 when absent ("Cannot find config: ") or before the
    // load ("Config still not initialize."). A stored -1 reads the same as an absent one.
    int GetConfig(std::string_view key) const;
    const TableList<ConfigIntDataInfo>& GetTable() const { return Table; }

private:
    TableList<ConfigIntDataInfo> Table;
};
