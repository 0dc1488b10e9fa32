/*
 * Loads upgrade costs and finds one by type and level together. The table starts as an empty list,
 * and loading "" makes it unset; a lookup warns and returns null either way.
 */
#include "game/data/tables/UpgradeCostTypeData.h"

#include <string>

#include "platform/engine/Engine.h"

UpgradeCostTypeData& UpgradeCostTypeData::GetInstance() {
    return platform::Engine::Require().Single<UpgradeCostTypeData>();
}

platform::Status UpgradeCostTypeData::SetUpgradeCostTypeDataInfo(std::string_view json) {
    return TableRows::Replace(Table, json);
}

const UpgradeCostTypeData::UpgradeCostTypeDataInfo* UpgradeCostTypeData::GetUpgradeCostTypeInfo(
    int type, int level) const {
    // Type 2 at level 5 is reported as "2,5".
    return TableRows::FirstOrWarn(
        Table, [type, level](const UpgradeCostTypeDataInfo& r) { return r.type == type && r.level == level; },
        "Missin UpgradeCostType Infomation: ", std::to_string(type) + "," + std::to_string(level));
}
