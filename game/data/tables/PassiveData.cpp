/*
 * Loads the passive rows from JSON text and finds one by id, both through the single Table of the
 * instance that the current engine holds.
 */
#include "game/data/tables/PassiveData.h"

#include <utility>

#include "platform/engine/Engine.h"

// parameter4, parameter5, sparameter1, triggerBuff and iconID keep their header defaults. The id
// is set in the body because a base class member cannot stand in this initializer list.
PassiveData::PassiveDataInfo::PassiveDataInfo(int id, std::string name, int type, int parameter1,
                                              int parameter2, int parameter3)
    : name(std::move(name)),
      type(type),
      parameter1(parameter1),
      parameter2(parameter2),
      parameter3(parameter3) {
    this->id = id;
}

PassiveData& PassiveData::GetInstance() {
    return platform::Engine::Require().Single<PassiveData>();
}

platform::Status PassiveData::SetPassiveInfo(std::string_view json) {
    return TableRows::Replace(Table, json);
}

const PassiveData::PassiveDataInfo* PassiveData::GetPassiveInfo(int id) const {
    return TableRows::FirstOrWarn(
        Table, [id](const PassiveDataInfo& r) { return r.id == id; }, "Missing Buff Infomation: ", id);
}
