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

private:
    TableList<BasicAdditionDataInfo> Table = std::vector<BasicAdditionDataInfo>();
};
