/*
 * Finds what an enhancement step needs in two linear searches: first the row whose type matches,
 * then the entry inside that row's optional list. Rows arrive through the JSON setter on the
 * engine's single instance.
 */
#include "game/data/tables/EnhanceValueData.h"

#include "platform/engine/Engine.h"

EnhanceValueData& EnhanceValueData::GetInstance() {
    return platform::Engine::Require().Single<EnhanceValueData>();
}

platform::Status EnhanceValueData::SetEnhanceValueDataInfo(std::string_view json) {
    return TableRows::Replace(Table, json);
}

const EnhanceValueData::EnhanceValueDataInfo* EnhanceValueData::GetEnhanceValueInfo(
    std::string_view type) const {
    return TableRows::FirstOrWarn(
        Table, [type](const EnhanceValueDataInfo& r) { return r.type == type; },
        "Missin EnhanceValue Infomation: ", type);
}

const EnhanceValueData::EnhanceValueDataInfo::EnhanceValueNeed* EnhanceValueData::GetEnhanceValueNeed(
    std::string_view type, int enhancement) const {
    const EnhanceValueDataInfo* row = GetEnhanceValueInfo(type);
    // A row can exist with `need` unset, so both are tested before the list is dereferenced; the
    // caller gets null for either.
    if (!row || !row->need) return nullptr;
    for (const auto& need : *row->need)
        if (need.enhancement == enhancement) return &need;
    return nullptr;
}
