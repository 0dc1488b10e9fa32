#pragma once
// Named text game settings ("ConfigString.json"): page addresses, icon and music names.
// Unset until the master data is loaded.
#include <string>
#include <string_view>
#include <vector>

#include "game/data/tables/TableRows.h"

class ConfigStringData {
public:
    class ConfigStringDataInfo {
    public:
        std::string key;
        std::string content;

        ConfigStringDataInfo() = default;
        ConfigStringDataInfo(std::string key, std::string content)
            : key(std::move(key)), content(std::move(content)) {}

        static constexpr auto JsonMembers() {
            return std::make_tuple(platform::JsonField("key", &ConfigStringDataInfo::key),
                                   platform::JsonField("content", &ConfigStringDataInfo::content));
        }
    };

    static ConfigStringData& GetInstance();

    platform::Status SetConfigStringDataInfo(std::string_view json);
    // The first row's content for the exact key; "" when absent ("Cannot find config: ") or before the
    // load ("Config still not initialize.").
    std::string GetConfig(std::string_view key) const;
    const TableList<ConfigStringDataInfo>& GetTable() const { return Table; }

private:
    TableList<ConfigStringDataInfo> Table;
};
