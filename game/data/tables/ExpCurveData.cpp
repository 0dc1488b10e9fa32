#include "game/data/tables/ExpCurveData.h"

#include <algorithm>
#include <utility>

#include "platform/engine/Engine.h"

ExpCurveData::ExpCurveDataInfo::ExpCurveDataInfo(int curve, std::vector<ExpCurveDataInfoContent> content)
    : curve(curve), content(std::move(content)) {
    std::stable_sort(this->content.begin(), this->content.end(),
                     [](const ExpCurveDataInfoContent& a, const ExpCurveDataInfoContent& b) {
                         return a.totalExperience < b.totalExperience;
                     });
}

ExpCurveData::ExpCurveData()
    : Table(std::vector<ExpCurveDataInfo>{
          ExpCurveDataInfo(0, {{1, 120}, {2, 240}, {3, 370}, {4, 510}, {5, 660}})}) {}

ExpCurveData& ExpCurveData::GetInstance() {
    return platform::Engine::Require().Single<ExpCurveData>();
}

platform::Status ExpCurveData::SetExpCurveDataInfo(std::string_view json) {
    return TableRows::Replace(Table, json);
}

const ExpCurveData::ExpCurveDataInfo* ExpCurveData::GetExpCurveDataInfo(int curve) const {
    if (!Table) {
        platform::Log::Warning("ExpCurve still not initialize.");
        return nullptr;
    }
    return TableRows::FirstOrWarn(
        Table, [curve](const ExpCurveDataInfo& r) { return r.curve == curve; },
        "Missing ExpCurve Infomation: ", curve);
}
