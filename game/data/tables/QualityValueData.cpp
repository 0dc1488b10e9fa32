/*
 * Finds what a quality-up needs in two steps: first the row of the rarity, then the entry for the
 * quality inside that row. Both steps read the one table that loading fills.
 */
#include "game/data/tables/QualityValueData.h"

#include "platform/engine/Engine.h"

QualityValueData& QualityValueData::GetInstance() {
    return platform::Engine::Require().Single<QualityValueData>();
}

platform::Status QualityValueData::SetQualityValueDataInfo(std::string_view json) {
    return TableRows::Replace(Table, json);
}

const QualityValueData::QualityValueDataInfo* QualityValueData::GetQualityValueInfo(int rare) const {
    return TableRows::FirstOrWarn(
        Table, [rare](const QualityValueDataInfo& r) { return r.rare == rare; },
        "Missin QualityValue Infomation: ", rare);
}

const QualityValueData::QualityValueDataInfo::QualityValueNeed* QualityValueData::GetQualityValueNeed(
    int rare, int quality) const {
    const QualityValueDataInfo* row = GetQualityValueInfo(rare);
    // A missing rarity has already been warned about by the lookup above. The optional must be
    // tested before the loop dereferences it.
    if (!row || !row->need) return nullptr;
    // If a quality occurs twice, the first entry wins. The result points into the table's row.
    for (const auto& need : *row->need)
        if (need.quality == quality) return &need;
    return nullptr;
}
