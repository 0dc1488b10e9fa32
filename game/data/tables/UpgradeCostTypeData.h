#pragma once
// What the next upgrade of a skill costs, by cost type and present level ("UpgradeCostType.json").
#include <string_view>
#include <vector>

#include "game/data/tables/TableRows.h"

class UpgradeCostTypeData {
public:
    class UpgradeCostTypeDataInfo {
    public:
        int type = 0;
        int level = 0;
        int consumeGold = 0;
        int consumeItemID = 0;
        int consumeItemAmount = 0;

        static constexpr auto JsonMembers() {
            using R = UpgradeCostTypeDataInfo;
            return std::make_tuple(platform::JsonField("type", &R::type),
                                   platform::JsonField("level", &R::level),
                                   platform::JsonField("consumeGold", &R::consumeGold),
                                   platform::JsonField("consumeItemID", &R::consumeItemID),
                                   platform::JsonField("consumeItemAmount", &R::consumeItemAmount));
        }
    };

    static UpgradeCostTypeData& GetInstance();

    platform::Status SetUpgradeCostTypeDataInfo(std::string_view json);
    // The first row matching both; the warning names both keys as type + "," + level.
    const UpgradeCostTypeDataInfo* GetUpgradeCostTypeInfo(int type, int level) const;

private:
    TableList<UpgradeCostTypeDataInfo> Table = std::vector<UpgradeCostTypeDataInfo>();
};
