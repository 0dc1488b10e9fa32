/*
 * Loads the buff rows from JSON in place of the old ones and finds one by id, warning when there
 * is none.
 */
#include "game/data/tables/BuffData.h"

#include "platform/engine/Engine.h"

BuffData& BuffData::GetInstance() {
    return platform::Engine::Require().Single<BuffData>();
}

platform::Status BuffData::SetBuffInfo(std::string_view json) {
    return TableRows::Replace(Table, json);
}

const BuffData::BuffDataInfo* BuffData::GetBuffInfo(int id) const {
    return TableRows::FirstOrWarn(
        Table, [id](const BuffDataInfo& r) { return r.id == id; }, "Missing Buff Infomation: ", id);
}
