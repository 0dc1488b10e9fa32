/*
 * Gives the current engine one table of story areas, replaced as a whole from JSON text and
 * searched by id, with a warning text for ids that are not found.
 */
#include "game/data/tables/AreaInfoData.h"

#include "platform/engine/Engine.h"

AreaInfoData& AreaInfoData::GetInstance() {
    return platform::Engine::Require().Single<AreaInfoData>();
}

platform::Status AreaInfoData::SetAreaInfoDataInfo(std::string_view json) {
    return TableRows::Replace(Table, json);
}

const AreaInfoData::AreaInfoDataInfo* AreaInfoData::GetAreaInfoInfo(int groupID) const {
    return TableRows::FirstOrWarn(
        Table, [groupID](const AreaInfoDataInfo& r) { return r.id == groupID; },
        "Missin QuestInfo Infomation: ", groupID);
}
