#pragma once
// Story areas ("QuestData/AreaInfo.json") with their unlock rules.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/data/tables/SerialDataInfo.h"
#include "game/data/tables/TableRows.h"
#include "game/data/tables/TimePeriod.h"

class AreaInfoData {
public:
    class AreaInfoDataInfo : public SerialDataInfo {
    public:
        std::string name;
        std::optional<TimePeriod> time;
        // Player level from which the area can be entered.
        int levelLimit = 0;
        // Areas that must be cleared first.
        std::vector<int> prevArea;

        static constexpr auto JsonMembers() {
            using R = AreaInfoDataInfo;
            return JsonMembersWith(platform::JsonField("name", &R::name),
                                   platform::JsonField("time", &R::time),
                                   platform::JsonField("levelLimit", &R::levelLimit),
                                   platform::JsonField("prevArea", &R::prevArea));
        }
    };

    static AreaInfoData& GetInstance();

    platform::Status SetAreaInfoDataInfo(std::string_view json);
    // The area whose id is `groupID`.
    const AreaInfoDataInfo* GetAreaInfoInfo(int groupID) const;

private:
    TableList<AreaInfoDataInfo> Table = std::vector<AreaInfoDataInfo>();
};
