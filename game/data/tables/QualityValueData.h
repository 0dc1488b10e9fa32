#pragma once
// What quality-up needs, by rarity ("QualityValue.json").
#include <optional>
#include <string_view>
#include <vector>

#include "game/data/tables/TableRows.h"

class QualityValueData {
public:
    class QualityValueDataInfo {
    public:
        // For a piece at `quality`: the material points that make the next quality-up certain, and its gold.
        class QualityValueNeed {
        public:
            int quality = 0;
            int value = 0;
            int goldCost = 0;

            static constexpr auto JsonMembers() {
                return std::make_tuple(platform::JsonField("quality", &QualityValueNeed::quality),
                                       platform::JsonField("value", &QualityValueNeed::value),
                                       platform::JsonField("goldCost", &QualityValueNeed::goldCost));
            }
        };

        int rare = 0;
        std::optional<std::vector<QualityValueNeed>> need;

        static constexpr auto JsonMembers() {
            return std::make_tuple(platform::JsonField("rare", &QualityValueDataInfo::rare),
                                   platform::JsonField("need", &QualityValueDataInfo::need));
        }
    };

    static QualityValueData& GetInstance();

    platform::Status SetQualityValueDataInfo(std::string_view json);
    const QualityValueDataInfo* GetQualityValueInfo(int rare) const;
    // The need at `quality` in the row of `rare`: the row's warning when the rarity is missing, nothing
    // without a warning when the row has no needs or none at that quality.
    const QualityValueDataInfo::QualityValueNeed* GetQualityValueNeed(int rare, int quality) const;

private:
    TableList<QualityValueDataInfo> Table = std::vector<QualityValueDataInfo>();
};
