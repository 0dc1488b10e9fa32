#pragma once
// Per-level growth factors of equipment, skills and cards ("BasicAddition.json").
#include <string_view>
#include <vector>

#include "game/data/tables/TableRows.h"

class BasicAdditionData {
public:
    class BasicAdditionDataInfo {
    public:
        int level = 0;
        float enhanceAddition = 0;
        float qualityAddition = 0;
        float skillAddition0 = 0;
        float skillAddition1 = 0;
        float skillAddition2 = 0;
        float cardAddition = 0;

        static constexpr auto JsonMembers() {
            using R = BasicAdditionDataInfo;
            return std::make_tuple(platform::JsonField("level", &R::level),
                                   platform::JsonField("enhanceAddition", &R::enhanceAddition),
                                   platform::JsonField("qualityAddition", &R::qualityAddition),
                                   platform::JsonField("skillAddition0", &R::skillAddition0),
                                   platform::JsonField("skillAddition1", &R::skillAddition1),
                                   platform::JsonField("skillAddition2", &R::skillAddition2),
                                   platform::JsonField("cardAddition", &R::cardAddition));
        }
    };

    static BasicAdditionData& GetInstance();

    platform::Status SetBasicAdditionDataInfo(std::string_view json);
    const BasicAdditionDataInfo* GetBasicAdditionInfo(int level) const;

    // Growth of a base stat by the factor of row n (the enhancement, quality or level given), in single
    // precision; 0 when the row is missing. Callers add it to the stat and cut the sum to a whole number.
    float CalculateEnhanceAddition(int value, int enhance) const;
    float CalculateQualityAddition(int value, int quality) const;
    // `index` 0, 1 or 2 picks the skill factor; any other index gives 0.
    float CalculateSkillAddition(int index, float value, int level) const;
    float CalculateCardAddition(int value, int level) const;

private:
    TableList<BasicAdditionDataInfo> Table = std::vector<BasicAdditionDataInfo>();
};
