/*
 * Turns a base value into its growth by multiplying it with a factor from a per-level row. Each
 * Calculate method finds the row through GetBasicAdditionInfo, whose warning on a miss is the sign
 * that tells a missing row from a factor of 0.
 */
#include "game/data/tables/BasicAdditionData.h"

#include "platform/engine/Engine.h"

BasicAdditionData& BasicAdditionData::GetInstance() {
    return platform::Engine::Require().Single<BasicAdditionData>();
}

platform::Status BasicAdditionData::SetBasicAdditionDataInfo(std::string_view json) {
    return TableRows::Replace(Table, json);
}

const BasicAdditionData::BasicAdditionDataInfo* BasicAdditionData::GetBasicAdditionInfo(int level) const {
    return TableRows::FirstOrWarn(
        Table, [level](const BasicAdditionDataInfo& r) { return r.level == level; },
        "Missin BasicAddition Infomation: ", level);
}

float BasicAdditionData::CalculateEnhanceAddition(int value, int enhance) const {
    // The enhancement is matched against the row's level: with 0.1 in row 3, a value of 333 at
    // enhance 3 grows by about 33.3.
    const BasicAdditionDataInfo* row = GetBasicAdditionInfo(enhance);
    return row ? static_cast<float>(value) * row->enhanceAddition : 0.0f;
}

float BasicAdditionData::CalculateQualityAddition(int value, int quality) const {
    // Quality shares the same rows, so quality 3 and enhance 3 read one row but different factors.
    const BasicAdditionDataInfo* row = GetBasicAdditionInfo(quality);
    return row ? static_cast<float>(value) * row->qualityAddition : 0.0f;
}

float BasicAdditionData::CalculateSkillAddition(int index, float value, int level) const {
    const BasicAdditionDataInfo* row = GetBasicAdditionInfo(level);
    if (!row) return 0.0f;
    switch (index) {
        case 0:
            return value * row->skillAddition0;
        case 1:
            return value * row->skillAddition1;
        case 2:
            return value * row->skillAddition2;
        default:
            return 0.0f;
    }
}

float BasicAdditionData::CalculateCardAddition(int value, int level) const {
    const BasicAdditionDataInfo* row = GetBasicAdditionInfo(level);
    return row ? static_cast<float>(value) * row->cardAddition : 0.0f;
}
