#pragma once
// Experience curves ("ExpCurve.json"). Until the first load the table holds the built-in curve 0.
#include <string_view>
#include <vector>

#include "game/data/tables/TableRows.h"

class ExpCurveData {
public:
    class ExpCurveDataInfoContent {
    public:
        int level = 0;
        // The total, counted from zero, at which `level` is left.
        int totalExperience = 0;

        ExpCurveDataInfoContent() = default;
        ExpCurveDataInfoContent(int level, int totalExperience)
            : level(level), totalExperience(totalExperience) {}

        static constexpr auto JsonMembers() {
            return std::make_tuple(
                platform::JsonField("level", &ExpCurveDataInfoContent::level),
                platform::JsonField("totalExperience", &ExpCurveDataInfoContent::totalExperience));
        }
    };

    class ExpCurveDataInfo {
    public:
        int curve = 0;
        // Used in file order; only rows made in code are sorted.
        std::vector<ExpCurveDataInfoContent> content;

        ExpCurveDataInfo() = default;
        // Sorts `content` by rising total experience.
        ExpCurveDataInfo(int curve, std::vector<ExpCurveDataInfoContent> content);

        static constexpr auto JsonMembers() {
            return std::make_tuple(platform::JsonField("curve", &ExpCurveDataInfo::curve),
                                   platform::JsonField("content", &ExpCurveDataInfo::content));
        }
    };

    // Made with the built-in curve 0.
    ExpCurveData();
    static ExpCurveData& GetInstance();

    platform::Status SetExpCurveDataInfo(std::string_view json);
    // Nothing with "ExpCurve still not initialize." while unset.
    const ExpCurveDataInfo* GetExpCurveDataInfo(int curve) const;
    // The level whose span holds `totalExp`, the top level from its last total on; -1 without the curve,
    // for a curve without entries and for a total below zero.
    int GetLevelByExp(int totalExp, int curve) const;
    // The total at which `level` is left; 0 when the curve or the level is missing.
    int GetNextTotalExpByLevel(int level, int curve) const;
    // The same on the curve of the setting "rankExpCurve" (curve 0 while it reads -1).
    int GetNextTotalPointByRank(int rank) const;
    const TableList<ExpCurveDataInfo>& GetTable() const { return Table; }

private:
    TableList<ExpCurveDataInfo> Table;
};
