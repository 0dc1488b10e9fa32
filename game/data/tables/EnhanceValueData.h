#pragma once
// What enhancement needs, by kind of piece ("EnhanceValue.json").
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/data/tables/TableRows.h"

class EnhanceValueData {
public:
    class EnhanceValueDataInfo {
    public:
        // For a piece at `enhancement`: the value needed and the gold of the next enhancement.
        class EnhanceValueNeed {
        public:
            int enhancement = 0;
            int value = 0;
            int goldCost = 0;

            static constexpr auto JsonMembers() {
                return std::make_tuple(platform::JsonField("enhancement", &EnhanceValueNeed::enhancement),
                                       platform::JsonField("value", &EnhanceValueNeed::value),
                                       platform::JsonField("goldCost", &EnhanceValueNeed::goldCost));
            }
        };

        // "weapon" or "armor".
        std::string type;
        std::optional<std::vector<EnhanceValueNeed>> need;

        static constexpr auto JsonMembers() {
            return std::make_tuple(platform::JsonField("type", &EnhanceValueDataInfo::type),
                                   platform::JsonField("need", &EnhanceValueDataInfo::need));
        }
    };

    static EnhanceValueData& GetInstance();

    platform::Status SetEnhanceValueDataInfo(std::string_view json);
    // Exact, case-sensitive.
    const EnhanceValueDataInfo* GetEnhanceValueInfo(std::string_view type) const;
    // As QualityValueData::GetQualityValueNeed, keyed by kind and enhancement.
    const EnhanceValueDataInfo::EnhanceValueNeed* GetEnhanceValueNeed(std::string_view type,
                                                                      int enhancement) const;

private:
    TableList<EnhanceValueDataInfo> Table = std::vector<EnhanceValueDataInfo>();
};
