/*
 * Keeps the learnable skills in one table per engine: a load replaces the rows from JSON, and a
 * lookup returns the first row with the id or logs a warning.
 */
#include "game/data/tables/SkillData.h"

#include "platform/engine/Engine.h"

SkillData& SkillData::GetInstance() {
    return platform::Engine::Require().Single<SkillData>();
}

platform::Status SkillData::SetSkillDataInfo(std::string_view json) {
    return TableRows::Replace(Table, json);
}

const SkillData::SkillDataInfo* SkillData::GetSkillInfo(int id) const {
    return TableRows::FirstOrWarn(
        Table, [id](const SkillDataInfo& r) { return r.id == id; }, "Missing MainSkill Infomation: ", id);
}
