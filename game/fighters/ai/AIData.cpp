/*
 * Loads the behaviour table from JSON text and answers which condition governs a fighter at given
 * percentages and buffs. Setup replaces the table as a whole; Find then copies a row out by id,
 * and the row's matching picks the first fitting condition in list order. Where a row or condition
 * is missing, the two genDefault functions build a stand-by behaviour, so callers of Find and
 * FindAICondition always get a usable value.
 */
#include "game/fighters/ai/AIData.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/Log.h"
#include "platform/engine/Engine.h"

AIData::AIDataCondition AIData::AIDataInfo::genDefault() {
    platform::Log::Warning("cant find ai condition, gen default condition");
    AIDataCondition condition;
    // 100 as the HP ceiling and 0 as the SP ceiling admit any percentage up to full, and the empty
    // buff list asks for nothing.
    condition.hp = 100;
    condition.sp = 0;
    condition.move = AIDataConditionMove::Close;
    AIDataSkill skill;
    skill.id = SkillSlot::Q;
    skill.target = AIDataSkillTarget::Nearest;
    skill.team = AIDataSkillTeam::Enemy;
    condition.skills.push_back(skill);
    condition.aim = false;
    condition.apmMin = AIDataCondition::kDefaultApmMin;
    condition.apmMax = AIDataCondition::kDefaultApmMax;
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
        // A table that cannot be read leaves the behaviours as they were; the caller decides what follows.
        platform::Log::Warning("aidata setup failed, table kept: " + rows.error());
        return platform::Status::Failure(rows.error());
    }
    // Reached only after the whole text has parsed, so rows from two texts are never mixed.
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
    if (songSec <= 0) return 1;
    // Both sides become float first, so 100 over 3 gives 33.33 and not 33; the sign is dropped, so
    // -10 over 4 gives 2.5.
    return std::fabs(static_cast<float>(songPower) / static_cast<float>(songSec));
}

namespace {
// A figure of 0 or less would give no wait (a division by zero): the default condition's figure stands in.
float SecondsPerAction(int apm, int fallback, const char* key) {
    if (apm <= 0) {
        platform::Log::Warning(std::string("ai condition ") + key + " " + std::to_string(apm) +
                               " <= 0, use " + std::to_string(fallback));
        apm = fallback;
    }
    // Actions per minute become seconds per action: 10 gives 6 seconds, 50 gives 1.2. A higher
    // figure means a shorter wait.
    return 1.0f / (static_cast<float>(apm) / 60.0f);
}
}  // namespace

float AIData::AIDataCondition::secPerActMin() const {
    return SecondsPerAction(apmMin, kDefaultApmMin, "apmMin");
}
float AIData::AIDataCondition::secPerActMax() const {
    return SecondsPerAction(apmMax, kDefaultApmMax, "apmMax");
}

bool AIData::AIDataCondition::IsBuffMatch(const std::vector<int>& buffNow) const {
    for (int id : buff)
        if (std::find(buffNow.begin(), buffNow.end(), id) == buffNow.end()) return false;
    return true;
}

const AIData::AIDataCondition* AIData::AIDataInfo::MatchAICondition(int hp, int sp,
                                                                    const std::vector<int>& buffNow) const {
    // The pointer returned refers into this row's content and holds only while that list is
    // unchanged.
    for (const AIDataCondition& c : content)
        if (c.IsBuffMatch(buffNow) && (c.sp <= 0 || c.sp >= sp) && c.hp >= hp) return &c;
    return nullptr;
}

AIData::AIDataCondition AIData::AIDataInfo::FindAICondition(int hp, int sp,
                                                            const std::vector<int>& buffNow) const {
    if (const AIDataCondition* c = MatchAICondition(hp, sp, buffNow)) return *c;
    return genDefault();
}
