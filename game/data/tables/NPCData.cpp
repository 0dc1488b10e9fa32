/*
 * Fetches the current engine's table, replaces its rows from JSON and finds a row by id, with a
 * warning that names the missed id.
 */
#include "game/data/tables/NPCData.h"

#include "platform/engine/Engine.h"

NPCData& NPCData::GetInstance() {
    return platform::Engine::Require().Single<NPCData>();
}

platform::Status NPCData::SetNPCDataInfo(std::string_view json) {
    return TableRows::Replace(Table, json);
}

const NPCData::NPCDataInfo* NPCData::GetNPCDataInfo(int id) const {
    return TableRows::FirstOrWarn(
        Table, [id](const NPCDataInfo& r) { return r.id == id; }, "Missing NPC Infomation: ", id);
}
