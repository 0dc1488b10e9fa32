/*
 * Turns experience totals into levels and levels into totals, using curves of (level, total)
 * entries where each total is the exclusive upper end of its level. Lookups pick their row through
 * GetExpCurveDataInfo, and a loaded table takes the place of the built-in one. Rank lookups first
 * read a curve number from ConfigIntData and then follow the same path.
 */
#include "game/data/tables/ExpCurveData.h"

#include <algorithm>
#include <utility>

#include "game/data/tables/ConfigIntData.h"
#include "platform/engine/Engine.h"

ExpCurveData::ExpCurveDataInfo::ExpCurveDataInfo(int curve, std::vector<ExpCurveDataInfoContent> content)
    : curve(curve), content(std::move(content)) {
    // The parameter has the member's name and was moved from, so the sort must go through
    // `this->`. Being stable, it keeps entries with equal totals in the order given.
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
    // Tested first so that an unset table logs its own message and not that of a missing curve.
    if (!Table) {
        platform::Log::Warning("ExpCurve still not initialize.");
        return nullptr;
    }
    return TableRows::FirstOrWarn(
        Table, [curve](const ExpCurveDataInfo& r) { return r.curve == curve; },
        "Missing ExpCurve Infomation: ", curve);
}

int ExpCurveData::GetLevelByExp(int totalExp, int curve) const {
    const ExpCurveDataInfo* row = GetExpCurveDataInfo(curve);
    if (!row || row->content.empty()) return -1;
    int previous = 0;
    for (const ExpCurveDataInfoContent& entry : row->content) {
        // On the built-in curve 119 gives level 1; 120 fails 120 < 120, and the next round, with
        // `previous` at 120, gives level 2.
        if (previous <= totalExp && totalExp < entry.totalExperience) return entry.level;
        previous = entry.totalExperience;
    }
    // The spans reach every total from 0 up to the last entry's, sorted or not: only a total below zero
    // falls through both tests.
    const ExpCurveDataInfoContent& last = row->content.back();
    return totalExp >= last.totalExperience ? last.level : -1;
}

int ExpCurveData::GetNextTotalExpByLevel(int level, int curve) const {
    const ExpCurveDataInfo* row = GetExpCurveDataInfo(curve);
    if (!row) return 0;
    for (const ExpCurveDataInfoContent& entry : row->content)
        if (entry.level == level) return entry.totalExperience;
    return 0;
}

int ExpCurveData::GetNextTotalPointByRank(int rank) const {
    int curve = ConfigIntData::GetInstance().GetConfig("rankExpCurve");
    if (curve == -1) curve = 0;
    return GetNextTotalExpByLevel(rank, curve);
}
