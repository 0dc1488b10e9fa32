#include "game/data/tables/SkillComponentData.h"

#include <utility>

#include "platform/engine/Engine.h"

SkillComponentData::SkillComponentDataInfo::SkillComponentDataInfo(int id, std::string name,
                                                                   std::string prefabName,
                                                                   std::string animationName, int cdTimeMs,
                                                                   bool isBlast, float power, int useSP)
    : name(std::move(name)),
      prefabName(std::move(prefabName)),
      animationName(std::move(animationName)),
      useSP(useSP),
      cdTimeMs(cdTimeMs),
      isBlast(isBlast),
      power(power) {
    this->id = id;
}

SkillComponentData::SkillComponentDataInfo SkillComponentData::EmptyStep() {
    return SkillComponentDataInfo(-1, "無技能", "", "Blade_Atk2", 0, false, 0, 0);
}

// The empty step leads the built-in steps; the other built-in steps come with the skill tables.
SkillComponentData::SkillComponentData() : Table(std::vector<SkillComponentDataInfo>{EmptyStep()}) {}

SkillComponentData& SkillComponentData::GetInstance() {
    return platform::Engine::Require().Single<SkillComponentData>();
}

platform::Status SkillComponentData::SetSkillComponentDataInfo(std::string_view json) {
    if (json.empty()) {
        Table = std::vector<SkillComponentDataInfo>{EmptyStep()};
        return platform::Success();
    }
    platform::Status status = TableRows::Replace(Table, json);
    if (status) Table->push_back(EmptyStep());
    return status;
}

const SkillComponentData::SkillComponentDataInfo* SkillComponentData::GetSkillComponentInfo(int id) const {
    return TableRows::FirstOrWarn(
        Table, [id](const SkillComponentDataInfo& r) { return r.id == id; },
        "Missing Skill Infomation: ", id);
}
