/*
 * Looks up text settings by key in a table loaded from JSON, with empty text when there is none.
 */
#include "game/data/tables/ConfigStringData.h"

#include "platform/engine/Engine.h"

ConfigStringData& ConfigStringData::GetInstance() {
    return platform::Engine::Require().Single<ConfigStringData>();
}

platform::Status ConfigStringData::SetConfigStringDataInfo(std::string_view json) {
    return TableRows::Replace(Table, json);
}

std::string ConfigStringData::GetConfig(std::string_view key) const {
    if (!Table) {
        platform::Log::Warning("Config still not initialize.");
        return "";
    }
    const ConfigStringDataInfo* row = TableRows::FirstOrWarn(
        Table, [&](const ConfigStringDataInfo& r) { return r.key == key; }, "Cannot find config: ", key);
    // The text is returned as a copy, so it outlives a later load.
    return row ? row->content : "";
}
