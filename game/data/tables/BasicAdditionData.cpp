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
