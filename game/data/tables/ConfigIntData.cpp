/*
 * Looks up integer settings by key in a table loaded from JSON, with -1 as the answer when there
 * is none.
 */
#include "game/data/tables/ConfigIntData.h"

#include "platform/engine/Engine.h"

ConfigIntData& ConfigIntData::GetInstance() {
    return platform::Engine::Require().Single<ConfigIntData>();
}

platform::Status ConfigIntData::SetConfigIntDataInfo(std::string_view json) {
    return TableRows::Replace(Table, json);
}

int ConfigIntData::GetConfig(std::string_view key) const {
    // Tested first so that an early call is logged as such, not as a missing key.
    if (!Table) {
        platform::Log::Warning("Config still not initialize.");
        return -1;
    }
    const ConfigIntDataInfo* row = TableRows::FirstOrWarn(
        Table, [&](const ConfigIntDataInfo& r) { return r.key == key; }, "Cannot find config: ", key);
    return row ? row->content : -1;
}
