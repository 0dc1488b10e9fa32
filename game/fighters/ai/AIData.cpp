#include "game/fighters/ai/AIData.h"

#include "platform/core/Log.h"
#include "platform/engine/Engine.h"

AIData::AIDataCondition AIData::AIDataInfo::genDefault() {
    platform::Log::Warning("cant find ai condition, gen default condition");
    AIDataCondition condition;
    condition.hp = 100;
    condition.sp = 0;
    condition.move = AIDataConditionMove::Close;
    AIDataSkill skill;
    skill.id = SkillSlot::Q;
    skill.target = AIDataSkillTarget::Nearest;
    skill.team = AIDataSkillTeam::Enemy;
    condition.skills.push_back(skill);
    condition.aim = false;
    condition.apmMin = 10;
    condition.apmMax = 50;
    return condition;
}

AIData& AIData::GetInstance() {
    return platform::Engine::Require().Single<AIData>();
}

platform::Status AIData::Setup(std::optional<std::string_view> json) {
    if (!json || json->empty()) {
        platform::Log::Warning("aidata setup null data");
        return platform::Success();
    }
    platform::Result<std::vector<AIDataInfo>> rows = platform::FromJsonText<std::vector<AIDataInfo>>(*json);
    if (!rows) {
        // A table that cannot be read leaves the behaviours as they were; the rest of the master data loads.
        platform::Log::Warning("aidata setup failed, table kept: " + rows.error());
        return platform::Success();
    }
    table = std::move(rows).value();
    return platform::Success();
}

AIData::AIDataInfo AIData::Find(int id) const {
    for (const AIDataInfo& row : table)
        if (row.id == id) return row;
    platform::Log::Warning("cant find AIDataInfo, gen default");
    return genDefault();
}

AIData::AIDataInfo AIData::genDefault() {
    AIDataInfo row;
    row.id = 0;
    row.content.push_back(AIDataInfo::genDefault());
    return row;
}

float AIData::AIDataSkill::songPowerPerSec() const {
    return 1;
}
float AIData::AIDataCondition::secPerActMin() const {
    return 1;
}
float AIData::AIDataCondition::secPerActMax() const {
    return 1;
}
bool AIData::AIDataCondition::IsBuffMatch(const std::vector<int>&) const {
    return true;
}
AIData::AIDataCondition AIData::AIDataInfo::FindAICondition(int, int, const std::vector<int>&) const {
    return genDefault();
}
