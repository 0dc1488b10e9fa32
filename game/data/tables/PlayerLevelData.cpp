/*
 * Loads the player level rows from JSON text and finds the row whose level equals the one asked
 * for.
 */
#include "game/data/tables/PlayerLevelData.h"

#include "platform/engine/Engine.h"

PlayerLevelData& PlayerLevelData::GetInstance() {
    return platform::Engine::Require().Single<PlayerLevelData>();
}

platform::Status PlayerLevelData::SetPlayerLevelDataInfo(std::string_view json) {
    return TableRows::Replace(Table, json);
}

// Matches the exact level: one without its own row gives null and a warning, not the nearest row.
const PlayerLevelData::PlayerLevelDataInfo* PlayerLevelData::GetPlayerLevelDataInfo(int level) const {
    return TableRows::FirstOrWarn(
        Table, [level](const PlayerLevelDataInfo& r) { return r.level == level; },
        "Missing PlayerLevel Infomation: ", level);
}
